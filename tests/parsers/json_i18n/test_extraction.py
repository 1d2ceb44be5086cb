import asyncio
import glob
import json
import os

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from json_reference import reference_leaves
from unnamed_files import unnamed_file_sizes

from pavix.data.structure import Data, Meta, TargetData, TranslationStatus
from pavix.parsers import extractors
from pavix.parsers.json_i18n import JsonI18nExtractor

NEW, TRANSLATED = TranslationStatus.NEW, TranslationStatus.TRANSLATED
RAW = {"runtime_placeholders": False, "inline_placeholders": False}


def units(extractor, **keywords):
    return list(extractor.extract(**{**RAW, **keywords}))


@pytest.fixture
def spools(tmp_path, monkeypatch):
    """The spool files this process holds, and anything named in a TMPDIR of this test's
    own (where nothing may ever appear: a spool has no name)."""
    folder = tmp_path / "spools"
    folder.mkdir()
    monkeypatch.setenv("TMPDIR", str(folder))
    return lambda: set(unnamed_file_sizes()) | set(glob.glob(os.path.join(folder, "*")))


@pytest.fixture
def multilingual(tmp_path):
    path = tmp_path / "messages.json"
    path.write_text(
        json.dumps(
            {
                "en": {"greeting": "Hello", "menu": {"open": "Open"}},
                "de": {"greeting": "Hallo", "menu": {"open": ""}},
            }
        ),
        encoding="utf-8",
    )
    return str(path)


def test_registry_and_package():
    assert extractors.json is JsonI18nExtractor and extractors.json_i18n is JsonI18nExtractor
    import pavix.parsers.json_i18n as package

    assert package.__all__ == ["JsonI18nExtractor"]


def test_attributes_after_construction(tmp_path):
    extractor = JsonI18nExtractor("x.json", "en_us", "de_de", None, {"fr": "fr.json"})
    assert vars(extractor) == {
        "filepath": "x.json",
        "source_locale": "en-US",
        "target_locale": "de-DE",
        "target_filepath": None,
        "target_filepaths": {"fr": "fr.json"},
        "source_language": None,
        "target_language": None,
        "target_locales": (),
        "target_languages": (),
        "export_origin": "",
        "extensions": {"input_format": "json_i18n"},
    }
    assert JsonI18nExtractor("x.json", "xx_yy").source_locale == "xx_yy"


@pytest.mark.parametrize(
    "arguments",
    [
        (1,),
        ("x.json", None),
        ("x.json", "", 3),
        ("x.json", "", None, b"t.json"),
        ("x.json", "", None, None, 5),
    ],
)
def test_arguments_of_another_kind(arguments):
    with pytest.raises(TypeError):
        JsonI18nExtractor(*arguments)


def test_a_unit_of_a_one_locale_file(tmp_path, write_json):
    source = write_json({"a": {"b": "Hello {name}"}, "n": 3}, name="en.json")
    target = write_json({"a": {"b": "Hallo {name}"}}, name="de.json")
    extractor = JsonI18nExtractor(source, target_filepath=target)
    ((key, data),) = units(extractor)
    assert key == "a.b"
    assert data == Data(
        source="Hello {name}",
        target="Hallo {name}",
        meta=Meta(),
        status=TRANSLATED,
        extensions={"input_format": "json_i18n", "json_path": '["a", "b"]'},
    )
    assert (extractor.source_locale, extractor.source_language) == ("en", "en")
    assert (extractor.target_locale, extractor.target_language) == ("de", "de")
    assert (extractor.target_locales, extractor.target_languages) == (("de",), ("de",))


def test_multilingual_file(multilingual):
    extractor = JsonI18nExtractor(multilingual)
    got = units(extractor)
    assert [key for key, _ in got] == ["greeting", "menu.open"]
    assert got[0][1].targets == {"de": TargetData(text="Hallo", status=TRANSLATED)}
    assert got[1][1].targets == {"de": TargetData(text="", status=NEW)}
    assert got[0][1].target is None and got[0][1].status is NEW
    assert got[1][1].extensions["json_path"] == '["menu", "open"]'
    assert extractor.source_locale == "en" and extractor.target_locales == ("de",)
    assert extractor.target_language is None and extractor.target_languages == ("de",)


@pytest.mark.parametrize(
    ("arguments", "source_texts", "targets", "target_locales"),
    [
        ({"source_locale": "de"}, ["Hallo", ""], {"en": "Hello"}, ("en",)),
        ({"target_locale": "fr"}, ["Hello", "Open"], {}, ("fr",)),
        ({"target_locale": "de"}, ["Hello", "Open"], {}, ("de",)),
    ],
)
def test_multilingual_choices(multilingual, arguments, source_texts, targets, target_locales):
    extractor = JsonI18nExtractor(multilingual, **arguments)
    got = units(extractor)
    assert [data.source for _, data in got] == source_texts
    assert {k: v.text for k, v in got[0][1].targets.items()} == targets
    assert extractor.target_locales == target_locales
    if "target_locale" in arguments:
        expected = "Hallo" if arguments["target_locale"] == "de" else None
        assert got[0][1].target == expected and got[0][1].targets == {}


def test_multilingual_source_root_from_the_file_name(tmp_path):
    path = tmp_path / "de.json"
    path.write_text('{"en": {"t": "Hi"}, "de": {"t": "Hallo"}}', encoding="utf-8")
    extractor = JsonI18nExtractor(str(path))
    assert [data.source for _, data in units(extractor)] == ["Hallo"]
    assert extractor.source_locale == "de" and extractor.target_locales == ("en",)


def test_a_single_locale_root_is_an_ordinary_member(write_json):
    path = write_json({"en": {"greeting": "Hello"}, "title": "T"})
    got = units(JsonI18nExtractor(path))
    assert [key for key, _ in got] == ["en.greeting", "title"]
    assert got[0][1].extensions["json_path"] == '["en", "greeting"]'


@pytest.mark.parametrize(
    ("name", "locale"),
    [
        ("fr.json", "fr"),
        ("pt_br.JSON", "pt-BR"),
        ("messages.fr.json", ""),
        ("x.json", ""),
        ("strings.json", "strings"),
        ("fr.txt", ""),
        ("1fr.json", ""),
        ("ñandú.json", "ñandú"),
        ("f.json", ""),
        ("f1.json", ""),
        ("fr-.json", "fr-"),
        ("f r.json", ""),
    ],
)
def test_locale_from_the_file_name(write_json, name, locale):
    extractor = JsonI18nExtractor(write_json({"k": "v"}, name=name))
    units(extractor)
    assert extractor.source_locale == locale
    assert extractor.source_language == (locale.split("-")[0].lower() if locale else None)


def test_target_files_in_multi_target_mode(write_json):
    source = write_json({"a": "A", "b": "B"}, name="en.json")
    de = write_json({"a": "A-de", "b": ""}, name="t1.json")
    fr = write_json({"b": "B-fr"}, name="t2.json")
    extractor = JsonI18nExtractor(source, target_filepaths={"de_DE": fr, "fr": fr, "de-DE": de})
    got = dict(units(extractor))
    assert extractor.target_locales == ("de-DE", "fr")
    assert got["a"].targets == {
        "de-DE": TargetData(text="A-de", status=TRANSLATED),
        "fr": TargetData(text=None, status=NEW),
    }
    assert got["b"].targets == {
        "de-DE": TargetData(text="", status=NEW),
        "fr": TargetData(text="B-fr", status=TRANSLATED),
    }
    assert all(data.target is None and data.status is NEW for data in got.values())


def test_target_file_whose_name_gives_no_locale_is_refused(write_json, spools):
    source = write_json({"a": "A"}, name="en.json")
    target = write_json({"a": "X"}, name="translations.v2.json")
    extractor = JsonI18nExtractor(source, target_filepath=target)
    before = spools()
    with pytest.raises(ValueError, match="translations.v2.json.*target_locale"):
        units(extractor)
    assert spools() == before
    # With the locale given, even as the empty text, the file is read.
    ((_, data),) = units(JsonI18nExtractor(source, target_locale="", target_filepath=target))
    assert data.target == "X"
    assert JsonI18nExtractor(source, "", "", target).extract(**RAW) is not None


def test_empty_target_locale_is_single_target_mode(write_json):
    source = write_json({"a": "A"}, name="en.json")
    target = write_json({"a": "X"}, name="translations.v2.json")
    extractor = JsonI18nExtractor(source, target_locale="", target_filepath=target)
    units(extractor)
    assert extractor.target_locales == ("",)


def test_repeated_keys_meet_their_targets_by_number(write_json):
    source = write_json(
        '{"a": {"b": "1"}, "a.b": "2", "a": {"b": "3"}, "a#2": "4"}', name="en.json"
    )
    target = write_json('{"a.b": "t1", "a": {"b": "t2"}}', name="de.json")
    got = units(JsonI18nExtractor(source, target_filepath=target))
    assert [(key, data.source, data.target) for key, data in got] == [
        ("a.b", "1", "t1"),
        ("a.b#2", "2", "t2"),
        ("a.b#3", "3", None),
        ("a#2", "4", None),
    ]
    assert [json.loads(data.extensions["json_path"]) for _, data in got] == [
        ["a", "b"],
        ["a.b"],
        ["a", "b"],
        ["a#2"],
    ]


def test_json_path_keeps_names_exactly(write_json):
    path = write_json('{"ä.\\"x\\\\": {"\\u0001": "v"}}')
    ((key, data),) = units(JsonI18nExtractor(path))
    assert key == 'ä."x\\.\x01'
    assert data.extensions["json_path"] == json.dumps(['ä."x\\', "\x01"], ensure_ascii=False)


def test_empty_file_still_sets_metadata_and_reads_targets(write_json):
    source = write_json({}, name="fr.json")
    bad_target = write_json("[]", name="de.json")
    extractor = JsonI18nExtractor(source, target_filepath=bad_target)
    with pytest.raises(TypeError, match="Expected JSON object at translation root"):
        units(extractor)
    extractor = JsonI18nExtractor(source, target_filepaths={"de": source})
    assert units(extractor) == []
    assert extractor.source_locale == "fr" and extractor.target_locales == ("de",)


def test_errors_surface_at_the_first_request(write_json):
    extractor = JsonI18nExtractor(write_json("[1]"))
    items = extractor.extract()
    with pytest.raises(TypeError, match="Expected JSON object at translation root"):
        next(items)


def test_spool_is_removed_on_end_error_and_early_close(write_json, spools):
    source = write_json({"a": "1", "b": "2", "c": "3"}, name="en.json")
    target = write_json({"a": "x"}, name="de.json")
    before = spools()
    items = JsonI18nExtractor(source, target_filepath=target).extract(**RAW)
    next(items)
    assert os.listdir(os.environ["TMPDIR"]) == []
    items.close()
    assert spools() == before
    units(JsonI18nExtractor(source, target_filepath=target))
    assert spools() == before
    broken = write_json('{"a": "1", "b": }', name="en.json")
    with pytest.raises(json.JSONDecodeError):
        units(JsonI18nExtractor(broken, target_filepath=target))
    assert spools() == before


def test_default_extraction_projects_placeholders(write_json):
    path = write_json({"k": "Hello %s"})
    ((_, raw),) = units(JsonI18nExtractor(path))
    ((_, projected),) = list(JsonI18nExtractor(path).extract())
    assert raw.tags is None and projected.tags is not None


def test_extract_async_gives_the_same_units(write_json):
    path = write_json({f"k{i}": f"v{i}" for i in range(300)}, name="en.json")

    async def collect():
        got = []
        async with JsonI18nExtractor(path).extract_async(**RAW) as bridge:
            async for batch in bridge:
                got.extend(batch if isinstance(batch, list) else [batch])
        return got

    got = asyncio.run(collect())
    assert got == units(JsonI18nExtractor(path))


def numbered(flat_keys):
    """Unique ids by the rule: repeats get "#" and their own counter from 2, taken ids skipped."""
    taken, counters, ids = set(), {}, []
    for key in flat_keys:
        candidate = key
        while candidate in taken:
            counters[key] = counters.get(key, 1) + 1
            candidate = f"{key}#{counters[key]}"
        taken.add(candidate)
        ids.append(candidate)
    return ids


small_names = st.sampled_from(["a", "b", "a.b", "a#2", "b#2", "#", ".", "c"])
small_trees = st.recursive(
    st.sampled_from(["x", "y", 1]),
    lambda children: st.lists(st.tuples(small_names, children), max_size=4),
    max_leaves=25,
)


def dump_members(value):
    if isinstance(value, list):
        return "{" + ", ".join(f"{json.dumps(n)}: {dump_members(v)}" for n, v in value) + "}"
    return json.dumps(value)


@settings(max_examples=200, deadline=None)
@given(members=st.lists(st.tuples(small_names, small_trees), max_size=6))
def test_ids_follow_the_numbering_rule_on_generated_files(tmp_path_factory, members):
    text = dump_members(members)
    path = tmp_path_factory.mktemp("ids") / "en.json"
    path.write_text(text, encoding="utf-8")
    expected = numbered(".".join(p) for p, _ in reference_leaves(text))
    got = [key for key, _ in units(JsonI18nExtractor(str(path)))]
    assert got == expected
    # A target file of the same content meets every unit with its own text.
    got = units(JsonI18nExtractor(str(path), target_filepaths={"de": str(path)}))
    assert all(data.targets["de"].text == data.source for _, data in got)


def test_ids_of_a_long_file_that_repeats_a_key_late(write_json):
    members = ", ".join(f'"k{i}": {{"t": "v{i}"}}' for i in range(2000))
    path = write_json("{" + members + ', "k5": {"t": "again"}, "k5.t#2": "literal"}')
    got = units(JsonI18nExtractor(path, target_filepaths={"de": path}))
    assert [key for key, _ in got[-3:]] == ["k1999.t", "k5.t#2", "k5.t#2#2"]
    assert [data.targets["de"].text for _, data in got[-3:]] == ["v1999", "again", "literal"]
