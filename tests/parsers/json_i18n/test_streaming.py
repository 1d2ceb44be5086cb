import json
import pathlib

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from json_reference import reference_leaves

from pavix._formats.pavix.dump_stream import _JsonStreamReader
from pavix.parsers.json_i18n import streaming
from pavix.parsers.json_i18n.streaming import (
    LocaleRoot,
    inspect_locale_roots,
    iter_selected_root_leaves,
    iter_string_leaves,
)

ISO_CODES = sorted(pathlib.Path("/usr/share/iso-codes/json").glob("*.json"))


def nested(depth, leaf='"x"'):
    """An object `depth` levels deep below the root, the innermost holding one leaf."""
    return '{"k": ' * depth + '{"leaf": ' + leaf + "}" + "}" * depth


@pytest.mark.parametrize(
    ("text", "expected"),
    [
        ("{}", []),
        (
            '{"a": {"b": "x"}, "c": "y", "d": 1, "e": ["s"], "f": {}, "g": null}',
            [(("a", "b"), "x"), (("c",), "y")],
        ),
        ('{"a": "1", "a": "2"}', [(("a",), "1"), (("a",), "2")]),
        ('{"a\\u002eb": "t"}', [(("a.b",), "t")]),
        ('\ufeff{"k": "v"}', [(("k",), "v")]),
        ('{"k": "\\ud800", "\\u00e9": {"t": "\\n"}}', [(("k",), "\ud800"), (("é", "t"), "\n")]),
        ('{"a": [{"b": "no"}], "c": {"d": true, "e": {"f": "yes"}}}', [(("c", "e", "f"), "yes")]),
    ],
)
def test_leaves_of_small_documents(write_json, text, expected):
    path = write_json(text)
    assert list(iter_string_leaves(path)) == expected
    assert expected == reference_leaves(text.lstrip("\ufeff"))


@pytest.mark.skipif(not ISO_CODES, reason="the iso-codes package is not installed")
@pytest.mark.parametrize("path", ISO_CODES, ids=lambda p: p.name)
def test_leaves_agree_with_a_reference_walk_on_iso_codes(path):
    expected = reference_leaves(path.read_text(encoding="utf-8"))
    assert list(iter_string_leaves(str(path))) == expected


json_names = st.text(st.characters(codec="utf-8"), max_size=6)
json_trees = st.recursive(
    st.one_of(st.text(max_size=8), st.integers(), st.none(), st.booleans()),
    lambda children: st.one_of(
        st.lists(children, max_size=3),
        st.lists(st.tuples(json_names, children), max_size=4),
    ),
    max_leaves=30,
)


def dump(value):
    if isinstance(value, list) and all(isinstance(item, tuple) for item in value):
        members = (f"{json.dumps(name)}: {dump(child)}" for name, child in value)
        return "{" + ", ".join(members) + "}"
    if isinstance(value, list):
        return "[" + ", ".join(dump(item) for item in value) + "]"
    return json.dumps(value)


@settings(max_examples=150, deadline=None)
@given(members=st.lists(st.tuples(json_names, json_trees), max_size=5), ascii_only=st.booleans())
def test_leaves_agree_with_a_reference_walk_on_generated_files(
    tmp_path_factory, members, ascii_only
):
    text = (
        "{"
        + ", ".join(f"{json.dumps(n, ensure_ascii=ascii_only)}: {dump(v)}" for n, v in members)
        + "}"
    )
    path = tmp_path_factory.mktemp("gen") / "f.json"
    path.write_text(text, encoding="utf-8")
    assert list(iter_string_leaves(str(path))) == reference_leaves(text)


def test_depth_256_is_walked_and_257_is_refused(write_json):
    assert streaming._MAX_JSON_DEPTH == 256
    deepest = write_json(nested(255))
    ((path, text),) = iter_string_leaves(deepest)
    assert len(path) == 256 and text == "x"

    too_deep = '{"before": "kept", "k": ' + nested(255) + "}"
    leaves = iter_string_leaves(write_json(too_deep))
    assert next(leaves) == (("before",), "kept")
    with pytest.raises(json.JSONDecodeError) as caught:
        next(leaves)
    offset = too_deep.index('{"leaf"')
    assert str(caught.value).startswith(
        f"JSON nesting exceeds the 256-level safety limit at character offset {offset}"
    )


def test_depth_of_skipped_values_is_the_readers_limit(write_json):
    # An array at the deepest walked level is skipped one level further down.
    ok = nested(254, "[" * 1 + "]" * 1)
    assert list(iter_string_leaves(write_json(ok))) == []
    with pytest.raises(json.JSONDecodeError, match="256-level safety limit"):
        list(iter_string_leaves(write_json(nested(255, "[[]]"))))


@pytest.mark.parametrize(
    ("text", "error", "message"),
    [
        ("", TypeError, "Expected JSON object at translation root"),
        ("  \n", TypeError, "Expected JSON object at translation root"),
        ('["a"]', TypeError, "Expected JSON object at translation root"),
        ('"a"', TypeError, "Expected JSON object at translation root"),
        (
            '{"a": "b" "c": "d"}',
            json.JSONDecodeError,
            "Expected ',' or '}' in JSON object at character offset 11",
        ),
        (
            '{"a": "b"} x',
            json.JSONDecodeError,
            "Extra data after the top-level JSON object at character offset 11",
        ),
        ('{"a": {"b": "c"', json.JSONDecodeError, "Unexpected end of JSON input"),
        ('{"a": tru}', json.JSONDecodeError, "Invalid JSON literal"),
        (
            "{a: 1}",
            json.JSONDecodeError,
            "Expected a JSON object member name at character offset 1",
        ),
        ('{"a": "\\x"}', json.JSONDecodeError, "Invalid \\escape"),
        ('{"a": "tab\there"}', json.JSONDecodeError, "Invalid control character"),
    ],
)
def test_failures(write_json, text, error, message):
    with pytest.raises(error) as caught:
        list(iter_string_leaves(write_json(text)))
    assert message in str(caught.value)


def test_leaves_before_trailing_data_are_delivered(write_json):
    leaves = iter_string_leaves(write_json('{"a": "b"} x'))
    assert next(leaves) == (("a",), "b")
    with pytest.raises(json.JSONDecodeError, match="Extra data"):
        next(leaves)


def test_value_size_limit_of_the_reader_applies(write_json, monkeypatch):
    import pavix._formats.pavix.dump_stream as reader_module

    monkeypatch.setattr(reader_module, "_MAX_CAPTURE_BYTES", 5)
    path = write_json('{"a": "abc", "b": "abcd"}')
    leaves = iter_string_leaves(path)
    assert next(leaves) == (("a",), "abc")  # 5 bytes with its quotes: exactly at the limit
    with pytest.raises(json.JSONDecodeError, match="exceeds the 5-byte safety limit"):
        next(leaves)


def test_opening_waits_for_the_first_request(tmp_path):
    missing = str(tmp_path / "missing.json")
    leaves = iter_string_leaves(missing)
    with pytest.raises(FileNotFoundError):
        next(leaves)


@pytest.mark.parametrize("function", [iter_string_leaves, inspect_locale_roots])
def test_paths_must_be_str(tmp_path, function):
    with pytest.raises(TypeError):
        function(tmp_path / "a.json")


def test_bytes_that_are_not_utf8_fail(tmp_path):
    path = tmp_path / "bad.json"
    path.write_bytes(b'{"a": "\xff"}')
    with pytest.raises(UnicodeDecodeError):
        list(iter_string_leaves(str(path)))


def test_closing_early_closes_the_file(write_json):
    leaves = iter_string_leaves(write_json('{"a": "1", "b": "2"}'))
    assert next(leaves) == (("a",), "1")
    leaves.close()
    assert list(leaves) == []


@pytest.mark.parametrize(
    ("document", "roots"),
    [
        ({}, ()),
        ({"en": {"t": "Hi"}, "de": {"t": "Hallo"}}, (("en", "en", 1), ("de", "de", 1))),
        ('{"en": {"t": "A"}, "de": {}, "en": {"t": "B"}}', (("en", "en", 2), ("de", "de", 1))),
        ({"en": "x", "de": {}}, (("de", "de", 1),)),
        ('{"en": {}, "en": "x"}', ()),
        ({"en_US": {}, "en-us": {}}, (("en-US", "en-us", 1),)),
        ({"title": {}, "xx": {}, "fr": {}}, (("fr", "fr", 1),)),
        ('{"de": {}, "title": {}, "de": {}}', (("de", "de", 2),)),
    ],
)
def test_locale_roots(write_json, document, roots):
    found = inspect_locale_roots(write_json(document))
    assert found == tuple(LocaleRoot(*root) for root in roots)


def test_locale_roots_are_values():
    root = LocaleRoot("en", "en", 1)
    assert root == LocaleRoot("en", "en", 1) and hash(root) == hash(LocaleRoot("en", "en", 1))
    with pytest.raises(AttributeError):
        root.locale = "de"


@pytest.mark.parametrize(
    ("text", "message"),
    [
        ('{"en": {}, "de": {} "fr": {}}', "Expected ',' or '}' in top-level JSON object"),
        ('{"en": {}} []', "Extra data after the top-level JSON object"),
        ('{"en": {"a": [}}', "Unexpected JSON character"),
    ],
)
def test_locale_roots_check_the_whole_file(write_json, text, message):
    with pytest.raises(json.JSONDecodeError, match=message):
        inspect_locale_roots(write_json(text))
    with pytest.raises(json.JSONDecodeError, match=message):
        list(iter_selected_root_leaves(write_json(text), {}))


@pytest.mark.parametrize(
    ("selections", "expected"),
    [
        ({("de", 1): "de"}, [("de", ("t",), "Hallo"), ("de", ("n", "u"), "x")]),
        ({("en", 2): "B"}, [("B", ("t",), "B")]),
        (
            {("en", 1): "A", ("de", 1): "de"},
            [("A", ("t",), "A"), ("de", ("t",), "Hallo"), ("de", ("n", "u"), "x")],
        ),
        ({("en", 0): "never"}, []),
        ({("de", 1): None}, []),
        ({}, []),
    ],
)
def test_selected_root_leaves(write_json, selections, expected):
    path = write_json(
        '{"en": {"t": "A"}, "de": {"t": "Hallo", "n": {"u": "x"}}, "title": "x", "en": {"t": "B"}}'
    )
    assert list(iter_selected_root_leaves(path, selections)) == expected


def test_selected_root_must_be_an_object(write_json):
    with pytest.raises(
        json.JSONDecodeError,
        match="Selected locale root is not a JSON object at character offset 7",
    ):
        list(iter_selected_root_leaves(write_json('{"en": "x"}'), {("en", 1): "en"}))


@pytest.mark.parametrize("key", ["en", ("en",), ("en", "1"), (1, 1)])
def test_selection_keys_are_checked_before_opening(tmp_path, key):
    leaves = iter_selected_root_leaves(str(tmp_path / "missing.json"), {key: "en"})
    with pytest.raises(TypeError):
        next(leaves)


def test_selection_values_are_text_or_none(write_json):
    with pytest.raises(TypeError):
        list(iter_selected_root_leaves(write_json({"en": {}}), {("en", 1): 3}))


def test_object_walk_over_a_reader(tmp_path):
    path = tmp_path / "a.json"
    path.write_text('  {"a": {"b": "x"}}', encoding="utf-8")
    with open(path, encoding="utf-8") as stream:
        reader = _JsonStreamReader(stream)
        streaming._expect_object_root(reader)
        assert list(streaming._iter_object(reader, ("p",), 0)) == [(("p", "a", "b"), "x")]
    with open(path, encoding="utf-8") as stream:
        reader = _JsonStreamReader(stream)
        with pytest.raises(json.JSONDecodeError, match="nesting exceeds"):
            list(streaming._iter_object(reader, (), 255))
    path.write_text("[]", encoding="utf-8")
    with open(path, encoding="utf-8") as stream:
        with pytest.raises(TypeError, match="Expected JSON object at translation root"):
            streaming._expect_object_root(_JsonStreamReader(stream))
