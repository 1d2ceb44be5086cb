"""A translation kept under a locale the document does not name is written, never dropped: a
document that names no target locale while its units carry several is written as one that
lists them; a document's locale spelt at another level of detail than its units' ("sl" and
"sl-SI") takes their one entry of that language; what leaves the translation unsaid is
refused naming the output and the locales. Judged by the output's consumers: polib,
``msgfmt -c`` and gettext, json, csv, openpyxl and python-calamine, lxml."""

from __future__ import annotations

import csv
import gettext
import json
from pathlib import Path

import html5lib
import openpyxl
import polib
import pytest
import python_calamine
from gettext_judge import compiled
from lxml import etree

import pavix
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.data.structure import TranslationStatus as Status

TEXTS = {
    "de": {"hello": "Hallo", "world": "Welt", "files": "Dateien"},
    "fr": {"hello": "Bonjour", "world": "Monde", "files": "Fichiers"},
}
SOURCES = {"hello": "Hello", "world": "World", "files": "Files"}
XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def units() -> dict[str, Data]:
    """Units holding their translations in `targets` alone, marked translated."""
    return {
        key: Data(
            source,
            status=Status.TRANSLATED,
            targets={locale: TargetData(texts[key]) for locale, texts in TEXTS.items()},
        )
        for key, source in SOURCES.items()
    }


def document(target_locales=()) -> BaseStructure:
    return BaseStructure("en", None, units(), tuple(target_locales))


# ---- the consumers' readings: locale -> {msgid or unit id: translation} -----------------


def read_po_folder(folder: Path) -> dict[str, dict[str, str]]:
    read = {}
    for path in sorted(folder.glob("*.po")):
        catalogue = polib.pofile(str(path))
        translations = compiled(path, path.with_suffix(".mo"))
        assert isinstance(translations, gettext.GNUTranslations), translations
        texts = {entry.msgid: entry.msgstr for entry in catalogue if entry.msgid}
        # gettext answers each message with what the catalogue holds.
        assert {msgid: translations.gettext(msgid) for msgid in texts} == texts
        read[path.stem] = texts
    return read


def by_source(texts: dict[str, dict[str, str]]) -> dict[str, dict[str, str]]:
    return {
        locale: {SOURCES[key]: text for key, text in each.items()} for locale, each in texts.items()
    }


def read_json_folder(folder: Path) -> dict[str, dict[str, str]]:
    return {
        path.stem: json.loads(path.read_text(encoding="utf-8"))
        for path in sorted(folder.glob("*.json"))
    }


def read_html_folder(folder: Path) -> dict[str, dict[str, str]]:
    """Each page's language and the text of its paragraphs, one per unit in the units'
    order, as html5lib reads them."""
    read = {}
    for path in sorted(folder.glob("index.*.html")):
        page = html5lib.parse(path.read_bytes(), namespaceHTMLElements=False)
        texts = ["".join(paragraph.itertext()) for paragraph in page.iter("p")]
        read[page.get("lang")] = dict(zip(SOURCES, texts, strict=True))
    return read


def sheet_columns(rows: list[list]) -> dict[str, dict[str, str]]:
    """The target columns of a sheet by locale (named target_<locale>), with the status
    column read too: no unit holding a translation is marked translated beside an empty
    cell."""
    header, *body = rows
    read = {}
    for column, name in enumerate(header):
        if name.startswith("target_"):
            read[name.removeprefix("target_")] = {row[0]: row[column] for row in body}
    status = header.index("status")
    assert all(row[status] == "translated" for row in body)
    return read


def read_csv(path: Path) -> dict[str, dict[str, str]]:
    with path.open(newline="", encoding="utf-8") as stream:
        return sheet_columns(list(csv.reader(stream)))


def read_xlsx(path: Path) -> dict[str, dict[str, str]]:
    workbook = openpyxl.load_workbook(path, read_only=True)
    try:
        rows = [list(row) for row in workbook.active.iter_rows(values_only=True)]
    finally:
        workbook.close()
    calamine = python_calamine.CalamineWorkbook.from_path(str(path))
    assert calamine.get_sheet_by_index(0).to_python() == [
        ["" if cell is None else cell for cell in row] for row in rows
    ]
    return sheet_columns(rows)


def read_xliff(path: Path) -> dict[str, dict[str, str]]:
    tree = etree.parse(str(path))
    return {
        file.get("target-language"): {
            unit.get("id"): unit.findtext(f"{XLIFF}target")
            for unit in file.iter(f"{XLIFF}trans-unit")
        }
        for file in tree.iter(f"{XLIFF}file")
    }


def read_tmx(path: Path) -> dict[str, dict[str, str]]:
    read: dict[str, dict[str, str]] = {}
    for unit in etree.parse(str(path)).iter("tu"):
        for variant in unit.iter("tuv"):
            if variant.get(XML_LANG) != "en":
                read.setdefault(variant.get(XML_LANG), {})[unit.get("tuid")] = variant.findtext(
                    "seg"
                )
    return read


# ---- (a) several locales, none named -------------------------------------------------------

WRITES = {
    "po folder": (lambda d, p: pavix.write.po(d, p), "out", read_po_folder, by_source(TEXTS)),
    "json folder": (lambda d, p: pavix.write.json_i18n(d, p), "out", read_json_folder, TEXTS),
    "flat json folder": (
        lambda d, p: pavix.write.json_i18n(d, p, nested=False),
        "out",
        read_json_folder,
        TEXTS,
    ),
    "html folder": (lambda d, p: pavix.write.html(d, p), "out", read_html_folder, TEXTS),
    "csv": (lambda d, p: pavix.write.csv(d, p), "out.csv", read_csv, TEXTS),
    "xlsx": (lambda d, p: pavix.write.xlsx(d, p), "out.xlsx", read_xlsx, TEXTS),
    "xliff": (lambda d, p: pavix.write.xliff(d, p), "out.xlf", read_xliff, TEXTS),
    "tmx": (lambda d, p: pavix.write.tmx(d, p), "out.tmx", read_tmx, TEXTS),
}


@pytest.mark.parametrize("listed", [(), ("de", "fr")], ids=["unnamed", "listed"])
@pytest.mark.parametrize("road", WRITES)
def test_units_of_several_locales_are_written_as_when_they_are_listed(tmp_path, road, listed):
    write, name, read, expected = WRITES[road]
    write(document(listed), tmp_path / name)
    assert read(tmp_path / name) == expected


@pytest.mark.parametrize(
    ("write", "name", "refusal"),
    [
        (
            pavix.write.po,
            "out.po",
            "PO export needs a selected target locale for a single .po path",
        ),
        (
            pavix.write.json_i18n,
            "out.json",
            "JSON i18n export needs a selected target locale for a single output path",
        ),
        (
            pavix.write.html,
            "out.html",
            "HTML export needs a selected target locale for a single output path",
        ),
    ],
)
@pytest.mark.parametrize("listed", [(), ("de", "fr")], ids=["unnamed", "listed"])
def test_one_file_for_several_locales_is_refused_as_when_they_are_listed(
    tmp_path, write, name, refusal, listed
):
    # The refusal names the file refused and the locales, and says what to do.
    with pytest.raises(ValueError) as refused:
        write(document(listed), tmp_path / name)
    assert str(refused.value) == (
        f"{refusal} ({str(tmp_path / name)!r}): set the document's target_locale to one of "
        "'de', 'fr', or give a folder path without a suffix to write one file per locale"
    )
    assert list(tmp_path.iterdir()) == []


def test_a_unit_of_one_locale_in_a_document_naming_none_is_written_in_one_file(tmp_path):
    unit = Data("Hello", targets={"de": TargetData("Hallo")})
    pavix.write.po(BaseStructure("en", None, {"hello": unit}), tmp_path / "out.po")
    assert [(e.msgid, e.msgstr) for e in polib.pofile(str(tmp_path / "out.po"))] == [
        ("Hello", "Hallo")
    ]


def streamed() -> StreamingStructure:
    return StreamingStructure("en", None, iter(list(units().items())))


@pytest.mark.parametrize(
    ("write", "name"),
    [
        (pavix.write.po, "out.po"),
        (pavix.write.csv, "out.csv"),
        (pavix.write.json_i18n, "out.json"),
        (pavix.write.xlsx, "out.xlsx"),
        (pavix.write.html, "out.html"),
    ],
)
def test_a_stream_naming_no_locale_refuses_a_unit_of_several(tmp_path, write, name):
    # A stream is read once: its units' locales are not known before it is written, and a
    # unit holding translations of several is refused rather than written without one.
    with pytest.raises(ValueError) as raised:
        write(streamed(), tmp_path / name)
    message = str(raised.value)
    assert repr(str(tmp_path / name)) in message
    assert 'unit "hello" holds translations for "de" and "fr" and nothing says which' in message
    assert not (tmp_path / name).exists()


def test_a_regeneration_told_no_locale_refuses_a_unit_of_several(tmp_path):
    original = tmp_path / "messages.po"
    original.write_text('msgid ""\nmsgstr ""\n\nmsgid "Hello"\nmsgstr ""\n', encoding="utf-8")
    read = pavix.parse.po(str(original))
    read.data["Hello"].targets = {"de": TargetData("Hallo"), "fr": TargetData("Bonjour")}
    with pytest.raises(ValueError, match='holds translations for "de" and "fr" and nothing'):
        pavix.parse.write.regen.po(read, str(original), str(tmp_path / "out.po"))
    assert not (tmp_path / "out.po").exists()


# ---- (b) the document's locale at another level of detail ----------------------------------


@pytest.fixture(scope="module")
def slovenian_tmx(corpus, tmp_path_factory) -> tuple[Path, dict[str, str]]:
    """The singular translated messages of the corpus's Slovenian catalogue as a TMX file
    whose variants say sl-SI, written with lxml; and those messages' translations."""
    catalogue = polib.pofile(str(corpus / "po" / "glib20.sl.po"))
    entries = [
        e for e in catalogue if e.msgid and not e.msgid_plural and not e.msgctxt and e.msgstr
    ]
    root = etree.Element("tmx", version="1.4")
    etree.SubElement(
        root,
        "header",
        srclang="en",
        creationtool="t",
        creationtoolversion="1",
        segtype="sentence",
        datatype="plaintext",
        adminlang="en",
        **{"o-tmf": "po"},
    )
    body = etree.SubElement(root, "body")
    for entry in entries:
        unit = etree.SubElement(body, "tu")
        for locale, text in (("en", entry.msgid), ("sl-SI", entry.msgstr)):
            variant = etree.SubElement(unit, "tuv", {XML_LANG: locale})
            etree.SubElement(variant, "seg").text = text
    path = tmp_path_factory.mktemp("slovenian") / "glib20.sl.tmx"
    etree.ElementTree(root).write(str(path), encoding="UTF-8", xml_declaration=True)
    return path, {entry.msgid: entry.msgstr for entry in entries}


def in_slovenian(path: Path, *, entries_only: bool) -> BaseStructure:
    units = pavix.parse.tmx(str(path), runtime_placeholders=False, inline_placeholders=False).data
    if entries_only:
        for unit in units.values():
            unit.target = None  # the translations in `targets["sl-SI"]` alone
    return BaseStructure("en", "sl", units)


@pytest.mark.parametrize("entries_only", [True, False], ids=["entries", "entries-and-target"])
def test_units_of_sl_si_in_a_document_in_sl_are_its_translations(
    slovenian_tmx, tmp_path, entries_only
):
    path, expected = slovenian_tmx
    assert len(expected) > 1000
    document = in_slovenian(path, entries_only=entries_only)
    pavix.write.po(document, tmp_path / "sl.po")
    written = polib.pofile(str(tmp_path / "sl.po"))
    assert written.metadata["Language"] == "sl"
    assert {e.msgid: e.msgstr for e in written if e.msgid} == expected
    translations = compiled(tmp_path / "sl.po", tmp_path / "sl.mo")
    assert isinstance(translations, gettext.GNUTranslations), translations
    assert all(translations.gettext(msgid) == text for msgid, text in expected.items())

    pavix.write.json_i18n(document, tmp_path / "sl.json", nested=False)
    flat = json.loads((tmp_path / "sl.json").read_text(encoding="utf-8"))
    by_id = {document.data[key].source: text for key, text in flat.items()}
    assert by_id == expected


@pytest.mark.parametrize(
    ("road", "name"),
    [("csv", "sl.csv"), ("xlsx", "sl.xlsx"), ("xliff", "sl.xlf")],
)
def test_a_document_in_sl_writes_its_sl_si_units_on_every_road(tmp_path, road, name):
    units = {
        "a": Data("Hello", status=Status.TRANSLATED, targets={"sl-SI": TargetData("Zdravo")}),
        "b": Data("World", targets={"sl_si": TargetData("Svet")}),
    }
    getattr(pavix.write, road)(BaseStructure("en", "sl", units), tmp_path / name)
    if road == "xliff":
        assert read_xliff(tmp_path / name) == {"sl": {"a": "Zdravo", "b": "Svet"}}
        return
    if road == "csv":
        with (tmp_path / name).open(newline="", encoding="utf-8") as stream:
            rows = list(csv.reader(stream))
    else:
        workbook = python_calamine.CalamineWorkbook.from_path(str(tmp_path / name))
        rows = workbook.get_sheet_by_index(0).to_python()
    header, *body = rows
    assert header[:3] == ["id", "source", "target"]
    assert [row[:4] for row in body] == [
        ["a", "Hello", "Zdravo", "translated"],
        ["b", "World", "Svet", ""],
    ]


AMBIGUOUS = {"sl-SI": TargetData("Zdravo"), "sl-IT": TargetData("Zdravo!")}


@pytest.mark.parametrize(
    ("write", "name"),
    [
        (pavix.write.po, "sl.po"),
        (pavix.write.csv, "sl.csv"),
        (pavix.write.xlsx, "sl.xlsx"),
        (pavix.write.json_i18n, "sl.json"),
        (pavix.write.xliff, "sl.xlf"),
    ],
)
def test_two_entries_of_the_documents_language_are_refused(tmp_path, write, name):
    document = BaseStructure("en", "sl", {"a": Data("Hello", targets=dict(AMBIGUOUS))})
    with pytest.raises(ValueError) as raised:
        write(document, tmp_path / name)
    assert str(raised.value) == (
        f'nothing was written to {str(tmp_path / name)!r}: unit "a" holds no translation '
        'for "sl" but one for each of "sl-SI" and "sl-IT", that language at other levels of '
        "detail: keep one of them, or write them under their own locales"
    )
    assert list(tmp_path.iterdir()) == []


@pytest.mark.parametrize(
    ("document_locale", "entries", "written"),
    [
        ("sl", {"sl-SI": "Zdravo"}, "Zdravo"),
        ("zh-Hant", {"zh-Hant-TW": "你好"}, "你好"),  # a script's region
        ("sl-SI", {"sl": "Zdravo"}, "Zdravo"),  # the other way round
        ("pt-BR", {"pt-PT": "Olá"}, ""),  # a sibling is another locale
        ("sl", {"sl": "Zdravo", "sl-SI": "Zdravo!"}, "Zdravo"),  # the locale itself first
    ],
)
def test_which_entry_speaks_for_the_documents_locale(tmp_path, document_locale, entries, written):
    targets = {locale: TargetData(text) for locale, text in entries.items()}
    document = BaseStructure("en", document_locale, {"a": Data("Hello", targets=targets)})
    pavix.write.po(document, tmp_path / "out.po")
    assert [e.msgstr for e in polib.pofile(str(tmp_path / "out.po")) if e.msgid] == [written]
