"""A catalogue that names no language, written as TMX: a TMX variant needs one, so every road
refuses, saying how to give it, or writes each translation under the locale the caller gave.
A template (.pot) whose targets the user set keeps them in XLIFF and TMX alike. Judged by
polib and lxml."""

import asyncio
import os
import tempfile

import polib
import pytest
from lxml import etree
from peer_files import peer_files

import pavix.convert
import pavix.parse
import pavix.quick_parse
import pavix.stream
from pavix.exporters.tmx import export_tmx
from pavix.parse import write

XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"
REFUSAL = "its target has no locale to be written under; set the document's target_locale"

CATALOGUE = """\
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\\n"

msgid "Hello"
msgstr "Hallo"

msgctxt "menu"
msgid "Open"
msgstr "Öffnen"

msgid "File"
msgid_plural "Files"
msgstr[0] "Datei"
msgstr[1] "Dateien"

msgid "Untranslated"
msgstr ""
"""


def _through_json_dump(convert):
    """A road through the JSON document dump: the document dumped (in a folder of its own),
    then converted to TMX by ``convert(dump, path)``, awaited when it is a coroutine."""

    def write_tmx(document, path):
        with tempfile.TemporaryDirectory() as folder:
            dump = os.path.join(folder, "dump.json")
            pavix.Pavix(document).output(dump)
            done = convert(dump, str(path))
            if asyncio.iscoroutine(done):
                asyncio.run(done)

    return write_tmx


# Every public road a catalogue takes to TMX: each (reading, writing) pair.
ROADS = {
    "write.tmx": (pavix.parse.po, lambda document, path: write.tmx(document, str(path))),
    "stream to write.tmx": (
        pavix.stream.po,
        lambda document, path: write.tmx(document, str(path)),
    ),
    "export.tmx": (pavix.parse.po, lambda document, path: document.export.tmx(str(path))),
    "stream export.tmx": (
        pavix.stream.po,
        lambda document, path: document.export.tmx(str(path)),
    ),
    "write.async_.tmx": (
        pavix.parse.po,
        lambda document, path: asyncio.run(write.async_.tmx(document, str(path))),
    ),
    "stream to write.async_.tmx": (
        pavix.stream.po,
        lambda document, path: asyncio.run(write.async_.tmx(document, str(path))),
    ),
    "Pavix.output": (pavix.parse.po, lambda document, path: pavix.Pavix(document).output(path)),
    "exporters.export_tmx": (pavix.parse.po, export_tmx),
    "convert.tmx_from_json": (pavix.parse.po, _through_json_dump(pavix.convert.tmx_from_json)),
    "quick_parse.async_.tmx_from_json": (
        pavix.parse.po,
        _through_json_dump(lambda dump, path: pavix.quick_parse.async_.tmx_from_json(dump, path)),
    ),
}


@pytest.fixture
def catalogue(tmp_path):
    path = tmp_path / "messages.po"
    path.write_text(CATALOGUE, encoding="utf-8")
    return path


def translations(path) -> dict[str, str]:
    """The catalogue's translated forms, by PO reader id, as polib reads them."""
    found = {}
    for entry in polib.pofile(str(path)):
        key = f"{entry.msgctxt}\x04{entry.msgid}" if entry.msgctxt else entry.msgid
        if entry.msgid_plural:
            for index, text in entry.msgstr_plural.items():
                if text:
                    found[key if index == 0 else f"{key}[{index}]"] = text
        elif entry.msgstr:
            found[key] = entry.msgstr
    return found


def tmx_variants(path, language: str) -> list[tuple[str, str]]:
    """(source, translation) of every tu with a variant in ``language``, read with lxml."""
    pairs = []
    for tu in etree.parse(str(path)).iter("tu"):
        texts = {tuv.get(XML_LANG): "".join(tuv.find("seg").itertext()) for tuv in tu.iter("tuv")}
        if language in texts:
            source = next(text for lang, text in texts.items() if lang != language)
            pairs.append((source, texts[language]))
    return pairs


def polib_pairs(path) -> list[tuple[str, str]]:
    """(source, translation) of every translated form, as polib reads the catalogue."""
    pairs = []
    for entry in polib.pofile(str(path)):
        if entry.obsolete:  # a catalogue's obsolete entries are ledgered for TMX
            continue
        if entry.msgid_plural:
            for index, text in sorted(entry.msgstr_plural.items()):
                if text:
                    pairs.append((entry.msgid if index == 0 else entry.msgid_plural, text))
        elif entry.msgstr:
            pairs.append((entry.msgid, entry.msgstr))
    return pairs


@pytest.mark.parametrize("road", ROADS)
def test_every_road_refuses_a_translation_with_no_language(catalogue, tmp_path, road):
    read, write_tmx = ROADS[road]
    output = tmp_path / "out.tmx"
    output.write_text("kept", encoding="utf-8")
    with pytest.raises(ValueError, match=REFUSAL) as refused:
        write_tmx(read(str(catalogue)), output)
    assert '"Hello"' in str(refused.value)
    assert output.read_text(encoding="utf-8") == "kept"
    assert sorted(path.name for path in tmp_path.iterdir()) == ["messages.po", "out.tmx"]


def _read_with_locale(read, path):
    return read(str(path), target_locale="de")


def _locale_set_after_reading(read, path):
    document = read(str(path))
    document.target_locale = "de"
    return document


@pytest.mark.parametrize("give", [_read_with_locale, _locale_set_after_reading])
@pytest.mark.parametrize("road", ROADS)
def test_every_road_keeps_the_translations_under_the_locale_given(catalogue, tmp_path, road, give):
    read, write_tmx = ROADS[road]
    output = tmp_path / "out.tmx"
    write_tmx(give(read, catalogue), output)
    assert tmx_variants(output, "de") == polib_pairs(catalogue)

    # And back to a catalogue: every translation where it was.
    write.po(pavix.parse.tmx(str(output)), str(tmp_path / "back.po"))
    assert translations(tmp_path / "back.po") == translations(catalogue)


@pytest.mark.parametrize("road", ROADS)
def test_a_catalogue_with_nothing_translated_needs_no_language(tmp_path, road):
    path = tmp_path / "empty.po"
    path.write_text(CATALOGUE.split('msgid "Hello"')[0] + 'msgid "a"\nmsgstr ""\n', "utf-8")
    read, write_tmx = ROADS[road]
    write_tmx(read(str(path)), tmp_path / "out.tmx")
    languages = [tuv.get(XML_LANG) for tuv in etree.parse(str(tmp_path / "out.tmx")).iter("tuv")]
    assert languages == ["und"]


@pytest.fixture
def template(catalogue, tmp_path):
    """The catalogue as a template: its msgstr lines are not read, and a target is set on
    every unit."""
    path = tmp_path / "messages.pot"
    path.write_bytes(catalogue.read_bytes())
    document = pavix.parse.po(str(path))
    assert all(unit.target is None for unit in document.data.values())
    for unit in document.data.values():
        unit.target = "set: " + unit.source
    return document


def test_a_template_keeps_the_targets_set_in_xliff(template, tmp_path):
    output = tmp_path / "out.xlf"
    write.xliff(template, str(output))
    pairs = [
        (unit.findtext(XLIFF + "source"), unit.findtext(XLIFF + "target"))
        for unit in etree.parse(str(output)).iter(XLIFF + "trans-unit")
    ]
    assert pairs == [(source, "set: " + source) for source, _ in pairs]
    assert len(pairs) == len(template.data)


def test_a_template_keeps_the_targets_set_in_tmx_or_refuses(template, tmp_path):
    output = tmp_path / "out.tmx"
    with pytest.raises(ValueError, match=REFUSAL):
        write.tmx(template, str(output))
    assert not output.exists()

    template.target_locale = "de"
    write.tmx(template, str(output))
    pairs = tmx_variants(output, "de")
    assert pairs == [(source, "set: " + source) for source, _ in pairs]
    assert len(pairs) == len(template.data)


def _no_language(path) -> bool:
    """A UTF-8 catalogue polib reads, with no Language and at least one translation."""
    try:
        path.read_bytes().decode("utf-8")
        catalogue = polib.pofile(str(path))
    except (OSError, ValueError, UnicodeDecodeError):
        return False
    return not catalogue.metadata.get("Language", "").strip() and bool(polib_pairs(path))


def test_real_catalogues_without_a_language_lose_no_translation(corpus, tmp_path):
    """PO -> TMX with the locale given: every translation polib reads is a variant."""
    files = [path for path in peer_files(corpus, "po") if path.suffix == ".po"]
    files = [path for path in files if _no_language(path)]
    assert len(files) >= 20
    written = 0
    for number, path in enumerate(files):
        try:
            document = pavix.parse.po(str(path), progress=False)
        except ValueError:  # files the reader refuses are the reader's tests' business
            continue
        output = tmp_path / f"{number}.tmx"
        with pytest.raises(ValueError) as refused:
            write.tmx(document, str(output))
        if "not permitted in XML 1.0" in str(refused.value):
            continue  # refused, naming the unit, for a character TMX cannot carry
        assert REFUSAL in str(refused.value), path.name
        document.target_locale = "xx"
        write.tmx(document, str(output))
        assert sorted(tmx_variants(output, "xx")) == sorted(polib_pairs(path)), path.name
        written += len(polib_pairs(path))
    assert written > 300


def test_real_templates_keep_the_targets_set(corpus, tmp_path):
    """Every template of the corpus, its units given targets: XLIFF keeps each, TMX with the
    locale given too (lxml counts them)."""
    templates = [path for path in peer_files(corpus, "po") if path.suffix == ".pot"]
    assert templates
    kept = 0
    for number, path in enumerate(templates):
        document = pavix.parse.po(str(path), progress=False)
        for unit in document.data.values():
            unit.target = "set: " + unit.source
        write.xliff(document, str(tmp_path / f"{number}.xlf"))
        targets = [
            (unit.findtext(XLIFF + "source"), unit.findtext(XLIFF + "target"))
            for unit in etree.parse(str(tmp_path / f"{number}.xlf")).iter(XLIFF + "trans-unit")
        ]
        assert targets == [(source, "set: " + source) for source, _ in targets], path.name
        document.target_locale = "xx"
        write.tmx(document, str(tmp_path / f"{number}.tmx"))
        assert len(tmx_variants(tmp_path / f"{number}.tmx", "xx")) == len(targets), path.name
        kept += len(targets)
    assert kept > 300
