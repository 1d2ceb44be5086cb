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
        unit.targets = {"fr": TargetData(text=unit.source + "-fr")}
        # The de_DE member has no "bye": only "hi" takes a German text.
        if unit.source == "Hello":
            unit.targets["de-DE"] = TargetData(text=unit.source + "-de")
    document = BaseStructure("en", None, dict(document.data), target_locales=("de-DE", "fr"))

    regen.json_i18n(document, original, tmp_path / "out.json")

    assert json.loads((tmp_path / "out.json").read_text(encoding="utf-8")) == {
        "en": {"hi": "Hello", "bye": "Bye"},
        "de_DE": {"hi": "Hello-de"},
        "meta": {"v": "1"},
        "fr": {"hi": "Hello-fr", "bye": "Bye-fr"},
    }


def test_a_locale_text_with_no_value_of_its_locale_names_its_own_unit(tmp_path):
    # Every unit has a place in the fr copy; only "bye" has none in the de_DE member.
    original = _multilingual(
        tmp_path, {"en": {"hi": "Hello", "bye": "Bye", "end": "End"}, "de_DE": {"hi": "Hallo"}}
    )
    document = _read(original, source_locale="en")
    for unit in document.data.values():
        unit.targets = {"fr": TargetData(text="fr"), "de-DE": TargetData(text="de")}
    document = BaseStructure("en", None, dict(document.data), target_locales=("de-DE", "fr"))

    with pytest.raises(ValueError) as raised:
        regen.json_i18n(document, original, tmp_path / "out.json")
    assert str(raised.value) == (
        f"JSON i18n regeneration of {str(original)!r}: the original has no place for the"
        " translation of unit 'bye'"
    )
    assert not (tmp_path / "out.json").exists()


@pytest.mark.parametrize(
    "tree",
    [
        {"en": {"hi": "Hello", "bye": "Bye"}},
        {"en": {"hi": "Hello", "bye": "Bye"}, "de": None},
        {"de": "old", "en": {"hi": "Hello", "bye": "Bye"}},
    ],
    ids=["absent", "null", "a string"],
)
def test_declared_target_locales_are_cloned_from_the_source_member(tmp_path, tree):
    # The reader reads this file as one tree ("en.hi"); its target locales are declared.
    original = _multilingual(tmp_path, tree)
    document = _read(original, source_locale="en", target_locale="de")
    for unit in document.data.values():
        if unit.source != "old":
            unit.targets = {
                "de": TargetData(text=unit.source + "-de"),
                "fr": TargetData(text=unit.source + "-fr"),
            }
    document = BaseStructure("en", None, dict(document.data), target_locales=("de", "fr"))

    regen.json_i18n(document, original, tmp_path / "out.json")

    written = json.loads((tmp_path / "out.json").read_text(encoding="utf-8"))
    assert written == {
        **tree,
        "de": {"hi": "Hello-de", "bye": "Bye-de"},
        "fr": {"hi": "Hello-fr", "bye": "Bye-fr"},
    }
    # A member that stood at the root is written where it stood.
    assert list(written) == [*tree, *(["de"] if "de" not in tree else []), "fr"]


@pytest.mark.parametrize("declared", [True, False])
def test_single_locale_root(tmp_path, declared):
    # Declared by the document, the target locale gets its own member; given by the caller
    # alone, the whole file is one tree written for it.
    original = _multilingual(tmp_path, {"en": {"hi": "Hello"}})
    (unit,) = _read(original, source_locale="en", target_locale="de").data.values()
    unit.target = "Hallo"
    document = BaseStructure(
        "en",
        "de" if declared else None,
        {"en.hi": unit},
        target_locales=("de",) if declared else (),
    )

    regen.json_i18n(document, original, tmp_path / "out.json", target_locale="de")

    assert json.loads((tmp_path / "out.json").read_text(encoding="utf-8")) == (
        {"en": {"hi": "Hello"}, "de": {"hi": "Hallo"}} if declared else {"en": {"hi": "Hallo"}}
    )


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


def _one_string_file(tmp_path):
    original = tmp_path / "en.json"
    original.write_text('{"a": "x"}', encoding="utf-8")
    return original


@pytest.mark.parametrize(
    "locales, selected, source, message",
    [
        (tuple(f"l{i}" for i in range(256)), None, "en", None),
        (("de",) * 257, None, "en", "JSON i18n regeneration supports at most 256 target locales"),
        ((), "x" * 1024, "en", None),
        ((), "x" * 1025, "en", "JSON i18n locale exceeds the 1024-character safety limit"),
        ((), "de", "x" * 1024, None),
        ((), "de", "x" * 1025, "JSON i18n source locale exceeds the 1024-character safety limit"),
    ],
)
def test_locale_limits(tmp_path, locales, selected, source, message):
    document = BaseStructure(source, None, {"a": Data("x", target="A")}, target_locales=locales)
    output = tmp_path / "out.json"
    if message is None:
        regen.json_i18n(document, _one_string_file(tmp_path), output, target_locale=selected)
        assert json.loads(output.read_text(encoding="utf-8")) == {"a": "A"}
    else:
        with pytest.raises(ValueError, match=message):
            regen.json_i18n(document, _one_string_file(tmp_path), output, target_locale=selected)
        assert not output.exists()


def test_unit_paths(tmp_path):
    original = tmp_path / "en.json"
    original.write_text(
        '{"a.b": {"c": "1"}, "a": {"": {"b": "2"}, "b": {"c": "3"}}, "\\u00e9\\n\\"": "4"}',
        encoding="utf-8",
    )
    units = {
        "any": Data("1", target="by recorded path", extensions={"json_path": '["a.b", "c"]'}),
        "a..b": Data("2", target="empty component"),
        "a.b.c": Data("3", target="recorded path no array", extensions={"json_path": "[1]"}),
        'é\n"': Data("4", target="escaped name"),
    }
    regen.json_i18n(BaseStructure("en", "pl", units), original, tmp_path / "out.json", indent=0)
    assert json.loads((tmp_path / "out.json").read_text(encoding="utf-8")) == {
        "a.b": {"c": "by recorded path"},
        "a": {"": {"b": "empty component"}, "b": {"c": "recorded path no array"}},
        'é\n"': "escaped name",
    }
    # The name keeps its escapes as written.
    assert '"\\u00e9\\n\\"": "escaped name"' in (tmp_path / "out.json").read_text(encoding="utf-8")


@pytest.mark.parametrize("levels, message", [(256, None), (257, "JSON path exceeds the 256-level")])
def test_unit_path_depth_limit(tmp_path, levels, message):
    # Every unit's path is encoded, translated or not; this one has no place in the file.
    document = BaseStructure("en", "pl", {".".join(["k"] * levels): Data("x")})
    output = tmp_path / "out.json"
    if message is None:
        regen.json_i18n(document, _one_string_file(tmp_path), output)
        assert json.loads(output.read_text(encoding="utf-8")) == {"a": "x"}
    else:
        with pytest.raises(ValueError, match=message):
            regen.json_i18n(document, _one_string_file(tmp_path), output)


@pytest.mark.parametrize("depth, fails", [(256, False), (257, True)])
def test_nesting_limit_of_the_writer(tmp_path, depth, fails):
    original = tmp_path / "deep.json"
    # `depth` levels of objects under the root: the innermost string is at that depth.
    original.write_text('{"k": ' * depth + '"x"' + "}" * depth, encoding="utf-8")
    output = tmp_path / "out.json"
    if fails:
        document = BaseStructure("en", "pl", {})
        with pytest.raises(ValueError, match="JSON nesting exceeds the 256-level safety limit"):
            regen.json_i18n(document, original, output, indent=0)
    else:
        document = BaseStructure("en", "pl", {".".join(["k"] * depth): Data("x", target="X")})
        regen.json_i18n(document, original, output, indent=0)
        value = json.loads(output.read_text(encoding="utf-8"))
        for _ in range(depth):
            value = value["k"]
        assert value == "X"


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


def test_tally_of_applied_values_and_unmet_units(tmp_path, caplog):
    original = tmp_path / "en.json"
    original.write_text('{"a": "x", "b": ["y", "z"], "c": "w"}', encoding="utf-8")
    units = {
        "a": Data("x", target="A"),
        "b": Data("y", target="B"),
        "c": Data("w"),
        "gone": Data("v"),
    }
    with caplog.at_level("INFO", logger="pavix.exporters.regen"):
        regen.json_i18n(BaseStructure("en", "pl", units), original, tmp_path / "out.json")
    # Both elements of the array take the array's replacement; "c" has no text but was met;
    # "gone" has no value in the file, and no text to lose.
    assert caplog.messages == ["JSON i18n regeneration: 3 units applied, 1 keys never met"]

    # With a text, "gone" is a translation the file has no place for: the run fails, names
    # the file and the unit, and logs no success.
    units["gone"] = Data("v", target="V")
    caplog.clear()
    with caplog.at_level("INFO", logger="pavix.exporters.regen"):
        with pytest.raises(ValueError) as raised:
            regen.json_i18n(BaseStructure("en", "pl", units), original, tmp_path / "new.json")
    assert str(original) in str(raised.value) and "'gone'" in str(raised.value)
    assert caplog.messages == [] and not (tmp_path / "new.json").exists()


def test_target_member_without_object_gets_the_translated_source_in_place(tmp_path):
    original = tmp_path / "all.json"
    original.write_text(
        '{"en": {"a": "x", "b": "y"}, "de": "todo", "fr": {"a": "x"}}', encoding="utf-8"
    )
    units = {"a": Data("x", targets={"de": TargetData(text="DA"), "fr": TargetData(text="FA")})}
    document = BaseStructure("en", None, units, target_locales=("de", "fr"))
    regen.json_i18n(document, original, tmp_path / "out.json", indent=0)
    assert (tmp_path / "out.json").read_text(encoding="utf-8") == (
        '{\n"en": {\n"a": "x",\n"b": "y"\n},\n"de": {\n"a": "DA",\n"b": "y"\n},\n'
        '"fr": {\n"a": "FA"\n}\n}\n'
    )


def test_cancelled_run_leaves_nothing_behind(tmp_path, monkeypatch):
    import threading

    from pavix.io.atomic import AsyncExportCancelled

    spools = tmp_path / "spools"
    spools.mkdir()
    monkeypatch.setenv("TMPDIR", str(spools))
    original = _multilingual(tmp_path, {"en": {"a": "x"}, "de": {"a": "y"}})
    output = tmp_path / "out.json"
    output.write_text("kept", encoding="utf-8")
    closed = []

    class Items:
        def __iter__(self):
            return self

        def __next__(self):
            closed.append(False)
            return "a", Data("x", targets={"fr": TargetData(text="F")})

        def close(self):
            closed.append(True)

    from pavix.data.structure import StreamingStructure

    document = StreamingStructure("en", None, Items(), target_locales=("de", "fr"))
    event = threading.Event()
    event.set()
    with pytest.raises(AsyncExportCancelled):
        json_i18n_regen._regenerate_json_i18n(
            document, original, output, target_locale=None, indent=2, cancellation=event
        )
    assert output.read_text(encoding="utf-8") == "kept"
    # Stopped while inspecting the original: the document was closed without being read.
    assert closed == [True]
    assert list(spools.iterdir()) == []


@pytest.mark.parametrize("name", ["pl", "ja"])
def test_corpus_multilingual_file(corpus, tmp_path, name):
    english = {}
    for number, entry in enumerate(polib.pofile(str(corpus / "po" / f"glib20.{name}.po"))):
        if entry.msgid and not entry.msgid_plural:
            english.setdefault(f"g{number % 5}", {})[f"m{number}"] = entry.msgid
    original = _multilingual(tmp_path, {"en": english, name: {"g0": {}}, "meta": {"n": 1}})
    document = _read(original, source_locale="en")
    expected_own, expected_de = {}, {}
    for unit in document.data.values():
        group, key = json.loads(unit.extensions["json_path"])
        # The member of its own locale holds no message to translate: only de is written.
        unit.targets = {"de": TargetData(text="de")}
        expected_de.setdefault(group, {})[key] = "de"
        if group == "g0":
            expected_own.setdefault(group, {})
    document = BaseStructure("en", None, dict(document.data), target_locales=(name, "de"))

    regen.json_i18n(document, original, tmp_path / "out.json")

    written = json.loads((tmp_path / "out.json").read_text(encoding="utf-8"))
    assert written == {"en": english, name: {"g0": {}}, "meta": {"n": 1}, "de": expected_de}


@pytest.mark.parametrize(
    "token", ["12345678901234567890123", "-0", "1.50", "1E-7", "2e+308", "NaN", "-Infinity", "null"]
)
def test_numbers_and_literals_keep_their_spelling(tmp_path, token):
    original = tmp_path / "en.json"
    original.write_text(f'{{"n": {token}, "s": "x"}}', encoding="utf-8")
    units = {"n": Data("x"), "s": Data("x", target="S")}
    regen.json_i18n(BaseStructure("en", "pl", units), original, tmp_path / "out.json", indent=0)
    assert (tmp_path / "out.json").read_text(encoding="utf-8") == (
        f'{{\n"n": {token},\n"s": "S"\n}}\n'
    )


@pytest.mark.parametrize(
    "item, error, message",
    [
        (("a", "not a unit"), TypeError, "document items must be \\(str, Data\\) pairs"),
        (("a", Data("x", extensions={"json_path": 5})), TypeError, "json_path must be a str"),
        (("a", Data("x", extensions={"json_path": "[1"})), json.JSONDecodeError, None),
    ],
)
def test_bad_unit_fails_and_closes_the_stream_once(tmp_path, item, error, message):
    from pavix.data.structure import StreamingStructure

    closed = []

    class Items:
        def __iter__(self):
            return self

        def __next__(self):
            return item

        def close(self):
            closed.append(True)

    output = tmp_path / "out.json"
    document = StreamingStructure("en", "pl", Items())
    with pytest.raises(error, match=message):
        json_i18n_regen.regenerate_json_i18n(document, _one_string_file(tmp_path), output)
    assert closed == [True]
    assert not output.exists()


@pytest.mark.parametrize(
    "rewrite",
    [
        json_i18n_regen.regenerate_json_i18n,
        lambda *arguments: asyncio.run(json_i18n_regen.regenerate_json_i18n_async(*arguments)),
    ],
)
def test_a_document_of_another_kind_is_refused_before_the_original_is_read(tmp_path, rewrite):
    output = tmp_path / "out.json"
    units = {"a": Data("x", target="X")}
    expected = (
        "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure] "
        "object expected; got dict"
    )
    with pytest.raises(TypeError) as raised:
        rewrite(units, tmp_path / "missing.json", output)
    assert str(raised.value) == expected
    assert not output.exists()


def test_regenerating_into_the_original_with_an_empty_target_locale(tmp_path):
    original = tmp_path / "en.json"
    original.write_text('{"a": "x", "b": "y"}', encoding="utf-8")
    units = {"a": Data("x", targets={"pl": TargetData(text="P"), "de": TargetData(text="D")})}
    document = BaseStructure("en", "pl", units, target_locales=("pl", "de"))
    # The empty text stands for no locale: the document's own target locale is written.
    regen.json_i18n(document, original, original, target_locale="", indent=0)
    assert original.read_text(encoding="utf-8") == '{\n"a": "P",\n"b": "y"\n}\n'


@pytest.mark.parametrize(
    ("content", "translated", "left"),
    [
        # A gettext-style language pack: its entries are lists, read as no unit.
        ({"": {"domain": "d"}, "Open": ["Ouvrir"], "File": ["Fichier", "Fichiers"]}, {}, 2),
        ({"a": "x", "n": 1.5, "t": True, "z": None, "l": ["s"], "o": {"k": [1]}}, {}, 5),
        # A list given a translation by its path is translated, not left.
        ({"a": "x", "n": 1.5, "t": True, "z": None, "l": ["s"], "o": {"k": [1]}}, {"l": "S"}, 4),
        ({"a": "x", "o": {"b": "y"}}, {}, 0),
    ],
)
def test_values_left_as_they_were_are_counted_in_one_warning(
    tmp_path, caplog, pavix_warnings, content, translated, left
):
    original = tmp_path / "en.json"
    original.write_text(json.dumps(content), encoding="utf-8")
    document = _read(original, target_locale="fr")
    for unit in document.data.values():
        unit.target = "T"
    for key, text in translated.items():
        document.data[key] = Data("s", target=text, extensions={"json_path": json.dumps([key])})
    caplog.clear()  # the reading's own warning
    regen.json_i18n(document, original, tmp_path / "fr.json")
    assert pavix_warnings() == (
        [
            f"JSON i18n regeneration of {str(original)!r}: {left} values that are not strings "
            "(arrays, numbers, true, false, null) were left as they were; only string values "
            "are translated"
        ]
        if left
        else []
    )
    written = json.loads((tmp_path / "fr.json").read_text(encoding="utf-8"))
    for key, text in translated.items():
        assert written[key] == [text]
