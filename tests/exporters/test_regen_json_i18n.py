"""JSON i18n regeneration: string values replaced by their translations, tokens copied as
written, white space regenerated in the layout of the indent. json is the oracle."""

import asyncio
import json

import polib
import pytest

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import BaseStructure, Data, TargetData
from pavix.exporters import json_i18n_regen


def _read(path, **options):
    return pavix.parse.json_i18n(
        str(path), progress=False, runtime_placeholders=False, inline_placeholders=False, **options
    )


def _corpus_tree(corpus, groups=7):
    """A nested file made from the Polish catalogue: one group per few messages."""
    tree: dict = {}
    for number, entry in enumerate(polib.pofile(str(corpus / "po" / "glib20.pl.po"))):
        if entry.msgid and not entry.msgid_plural:
            tree.setdefault(f"group{number % groups}", {})[f"m{number}"] = entry.msgid
    tree["meta"] = {"count": 1.50, "ok": True, "none": None, "list": ["a", 2], "empty": {}}
    return tree


@pytest.mark.parametrize("indent", [2, 0, 4])
def test_corpus_file_round_trip(corpus, tmp_path, indent):
    tree = _corpus_tree(corpus)
    original = tmp_path / "en.json"
    original.write_text(json.dumps(tree, ensure_ascii=False, indent=indent), encoding="utf-8")
    document = _read(original, source_locale="en", target_locale="pl")
    expected = json.loads(original.read_text(encoding="utf-8"))
    for number, unit in enumerate(document.data.values()):
        if number % 2:
            unit.target = f"«{unit.source}»\n\t\x1b"
            group, key = json.loads(unit.extensions["json_path"])
            expected[group][key] = unit.target

    regen.json_i18n(document, original, tmp_path / "pl.json", indent=indent)
    untouched = BaseStructure("en", "pl", {})
    regen.json_i18n(untouched, original, tmp_path / "same.json", indent=indent)

    written = (tmp_path / "pl.json").read_text(encoding="utf-8")
    assert json.loads(written) == expected
    assert written.endswith("}\n")
    again = _read(tmp_path / "pl.json", source_locale="en")
    for unit_id, unit in document.data.items():
        assert again.data[unit_id].source == (unit.target or unit.source)
    # With nothing to replace the file comes back byte for byte (json writes the same layout).
    assert (tmp_path / "same.json").read_bytes() == original.read_bytes() + b"\n"


def test_tokens_are_copied_as_written(tmp_path):
    original = tmp_path / "en.json"
    original.write_text(
        '\ufeff{ "a\\u00e9" :"caf\\u00e9", "n": -0.0, "e": 1E+2,"x": [ "p", ["q"], {"y": "r"} ],'
        ' "o": { } }  \n',
        encoding="utf-8",
    )
    units = {
        "x": Data("p", target="P"),
        "x.y": Data("r", target=""),
        "aé": Data("café", target='"quoted"'),
    }
    regen.json_i18n(BaseStructure("en", "pl", units), original, tmp_path / "out.json", indent=1)

    assert (tmp_path / "out.json").read_bytes() == (
        b'{\n "a\\u00e9": "\\"quoted\\"",\n "n": -0.0,\n "e": 1E+2,\n "x": [\n  "P",\n  [\n'
        b'   "P"\n  ],\n  {\n   "y": ""\n  }\n ],\n "o": {}\n}\n'
    )


def _multilingual(tmp_path, tree):
    original = tmp_path / "all.json"
    original.write_text(json.dumps(tree, indent=2), encoding="utf-8")
    return original


def test_multilingual_file_rewrites_and_appends_locales(tmp_path):
    original = _multilingual(
        tmp_path,
        {"en": {"hi": "Hello", "bye": "Bye"}, "de_DE": {"hi": "Hallo"}, "meta": {"v": "1"}},
    )
    document = _read(original, source_locale="en")
    for unit in document.data.values():
        unit.targets = {
            "de-DE": TargetData(text=unit.source + "-de"),
            "fr": TargetData(text=unit.source + "-fr"),
        }
    document = BaseStructure("en", None, dict(document.data), target_locales=("de-DE", "fr"))

    regen.json_i18n(document, original, tmp_path / "out.json")

    assert json.loads((tmp_path / "out.json").read_text(encoding="utf-8")) == {
        "en": {"hi": "Hello", "bye": "Bye"},
        "de_DE": {"hi": "Hello-de"},
        "meta": {"v": "1"},
        "fr": {"hi": "Hello-fr", "bye": "Bye-fr"},
    }


def test_single_locale_root_is_one_tree_as_the_reader_reads_it(tmp_path):
    original = _multilingual(tmp_path, {"en": {"hi": "Hello"}})
    document = _read(original, source_locale="en", target_locale="de")
    (unit,) = document.data.values()
    unit.target = "Hallo"

    regen.json_i18n(document, original, tmp_path / "out.json")

    assert json.loads((tmp_path / "out.json").read_text(encoding="utf-8")) == {
        "en": {"hi": "Hallo"}
    }


@pytest.mark.parametrize(
    "indent, expected",
    [(32, "{\n" + " " * 32 + '"a": "A"\n}\n'), (-3, '{\n"a": "A"\n}\n'), (0, '{\n"a": "A"\n}\n')],
)
def test_indent_limits(tmp_path, indent, expected):
    original = tmp_path / "en.json"
    original.write_text('{"a": "x"}', encoding="utf-8")
    document = BaseStructure("en", "pl", {"a": Data("x", target="A")})
    regen.json_i18n(document, original, tmp_path / "out.json", indent=indent)
    assert (tmp_path / "out.json").read_text(encoding="utf-8") == expected


@pytest.mark.parametrize(
    "text, indent, error, message",
    [
        ('{"a": "x"}', 33, ValueError, "JSON indentation exceeds the 32-space safety limit"),
        ("[]", 2, TypeError, "Expected JSON object at translation root"),
        ("", 2, TypeError, "Expected JSON object at translation root"),
        ('{"a": "x"} x', 2, ValueError, "Extra data after the top-level JSON object"),
        ('{"a": "x",}', 2, ValueError, None),
    ],
)
def test_failures_leave_the_output_alone(tmp_path, text, indent, error, message):
    original, output = tmp_path / "en.json", tmp_path / "out.json"
    original.write_text(text, encoding="utf-8")
    output.write_text("kept", encoding="utf-8")
    with pytest.raises(error, match=message):
        regen.json_i18n(BaseStructure("en", "pl", {}), original, output, indent=indent)
    assert output.read_text(encoding="utf-8") == "kept"


def test_target_locale_limits():
    many = BaseStructure("en", None, {}, target_locales=tuple(f"l{i}" for i in range(256)))
    assert len(json_i18n_regen._target_locales(many, None)) == 256
    too_many = BaseStructure("en", None, {}, target_locales=("de",) * 257)
    with pytest.raises(ValueError, match="at most 256 target locales"):
        json_i18n_regen._target_locales(too_many, None)
    assert json_i18n_regen._target_locales(many, "x" * 1024) == ["x" * 1024]
    with pytest.raises(ValueError, match="JSON i18n locale exceeds"):
        json_i18n_regen._target_locales(many, "x" * 1025)
    with pytest.raises(ValueError, match="JSON i18n source locale exceeds"):
        json_i18n_regen._watched_root_names("x" * 1025, [])


def test_unit_paths():
    encoded = json_i18n_regen._encoded_unit_path
    assert encoded("any", Data("s", extensions={"json_path": '["a.b", "c"]'})) == '["a.b","c"]'
    assert encoded("a..b", Data("s")) == '["a","","b"]'
    assert encoded("a.b", Data("s", extensions={"json_path": "[1]"})) == '["a","b"]'
    assert json_i18n_regen._encode_path(['é\n"']) == '["é\\n\\""]'
    json_i18n_regen._encode_path(["a"] * 256)
    with pytest.raises(ValueError, match="JSON path exceeds the 256-level safety limit"):
        json_i18n_regen._encode_path(["a"] * 257)


def test_async_twin_and_streaming_document(tmp_path):
    original = tmp_path / "en.json"
    original.write_text('{"a": "x", "b": "y"}', encoding="utf-8")
    closed = []

    def items():
        try:
            yield "b", Data("y", target="B")
        finally:
            closed.append(True)

    from pavix.data.structure import StreamingStructure

    document = StreamingStructure("en", "pl", items())
    asyncio.run(regen.json_i18n_async(document, original, tmp_path / "out.json", indent=0))
    assert closed == [True]
    assert json.loads((tmp_path / "out.json").read_text(encoding="utf-8")) == {"a": "x", "b": "B"}


def test_repeated_locale_member_only_the_recorded_one_rewritten(tmp_path):
    original = tmp_path / "all.json"
    original.write_text(
        '{"en": {"a": "x"}, "de": {"a": "first"}, "de": {"a": "second"}}', encoding="utf-8"
    )
    document = BaseStructure(
        "en", None, {"a": Data("x", targets={"de": TargetData(text="X")})}, target_locales=("de",)
    )
    regen.json_i18n(document, original, tmp_path / "out.json", indent=0)
    assert (tmp_path / "out.json").read_text(encoding="utf-8") == (
        '{\n"en": {\n"a": "x"\n},\n"de": {\n"a": "first"\n},\n"de": {\n"a": "X"\n}\n}\n'
    )


def test_compact_layout_of_the_writer():
    import io

    from pavix.io.legacy_json_stream import _JsonStreamReader

    reader = _JsonStreamReader(io.StringIO(' { "a" : "s" , "b" : [ 1 , 2 ] } '))
    sink = io.BytesIO()
    json_i18n_regen._write_value(
        reader, sink, None, (), None,
        apply_replacements=False, depth=0, indent=None, cancellation=None,
    )  # fmt: skip
    assert sink.getvalue() == b'{"a":"s","b":[1,2]}'
