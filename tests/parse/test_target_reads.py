"""The reads of several target languages are one function each, named by two public paths
(``parse.po_targets`` and ``importers.import_po_targets``, and the sheets'): on either path a
path object and an enumeration's member or its value are taken, and the document is what the
inputs hold as polib, openpyxl and the csv module read them. A refusal names the path called."""

import csv
from pathlib import Path

import openpyxl
import polib
import pytest
from lxml import etree

import pavix.parse
from pavix import importers
from pavix.types.content import TagSyntax

# Each text has at most one placeholder, "%s", which the XLIFF 1.2 syntax writes as a <ph>.
PLACEHOLDER = "%s"
SOURCES = ["Open %s now", "Bye"]
TRANSLATIONS = {
    "de": {"Open %s now": "%s jetzt öffnen", "Bye": "Tschüss"},
    "fr": {"Open %s now": "Ouvrir %s maintenant"},
}
IDS = ["open", "bye"]


def _write_catalogues(folder):
    """A template and one catalogue per locale, written by polib; their paths as path objects."""
    template = polib.POFile()
    template.metadata = {"Content-Type": "text/plain; charset=UTF-8"}
    for source in SOURCES:
        template.append(polib.POEntry(msgid=source, msgstr="", flags=["c-format"]))
    template.save(str(folder / "messages.pot"))
    targets = {}
    for locale, texts in TRANSLATIONS.items():
        catalogue = polib.POFile()
        catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": locale}
        for source, text in texts.items():
            catalogue.append(polib.POEntry(msgid=source, msgstr=text, flags=["c-format"]))
        catalogue.save(str(folder / f"{locale}.po"))
        targets[locale] = folder / f"{locale}.po"
    return (folder / "messages.pot", targets)


def _sheet_rows():
    locales = list(TRANSLATIONS)
    rows = [["id", "en", *locales]]
    for unit_id, source in zip(IDS, SOURCES, strict=True):
        rows.append([unit_id, source, *(TRANSLATIONS[loc].get(source, "") for loc in locales)])
    return rows


def _write_csv(folder):
    path = folder / "messages.csv"
    with path.open("w", encoding="utf-8", newline="") as stream:
        csv.writer(stream).writerows(_sheet_rows())
    return (path, "en")


def _write_xlsx(folder):
    path = folder / "messages.xlsx"
    book = openpyxl.Workbook()
    for row in _sheet_rows():
        book.active.append(row)
    book.save(path)
    return (path, "en")


# What each input holds, read back by the outside tool: per locale, source text to translation
# (None for none).
def _po_held(source, targets):
    sources = [entry.msgid for entry in polib.pofile(str(source)) if entry.msgid]
    held = {}
    for locale, path in targets.items():
        texts = {entry.msgid: entry.msgstr for entry in polib.pofile(str(path))}
        held[locale] = {text: texts.get(text) for text in sources}
    return held


def _sheet_held(header, rows):
    source_column = header.index("en")
    return {
        locale: {row[source_column]: row[header.index(locale)] or None for row in rows}
        for locale in header[source_column + 1 :]
    }


def _csv_held(path, _source_locale):
    with Path(path).open(encoding="utf-8", newline="") as stream:
        header, *rows = list(csv.reader(stream))
    return _sheet_held(header, rows)


def _xlsx_held(path, _source_locale):
    book = openpyxl.load_workbook(path, read_only=True)
    try:
        header, *rows = [list(row) for row in book.active.iter_rows(values_only=True)]
    finally:
        book.close()
    return _sheet_held(header, rows)


FORMATS = {
    "po": (_write_catalogues, _po_held, pavix.parse.po_targets, importers.import_po_targets),
    "csv": (_write_csv, _csv_held, pavix.parse.csv_targets, importers.import_csv_targets),
    "xlsx": (_write_xlsx, _xlsx_held, pavix.parse.xlsx_targets, importers.import_xlsx_targets),
}


def _per_locale(read):
    """The read's documents by locale: the catalogues' one document holds every locale's
    targets, a sheet gives one document per locale."""
    if isinstance(read, dict):
        return {
            locale: {unit.source: unit.target for unit in document.data.values()}
            for locale, document in read.items()
        }
    return {
        locale: {
            unit.source: (unit.targets[locale].text if locale in unit.targets else None)
            for unit in read.data.values()
        }
        for locale in read.target_locales
    }


def _content(text):
    """A unit's text as a reader of markup sees it: its characters, and the placeholders
    written as XLIFF 1.2 <ph> elements."""
    if text is None:
        return None
    root = etree.fromstring(f"<t>{text}</t>")
    return ("".join(root.itertext()), [ph.text for ph in root.iter("ph")])


def _expected(text, syntax):
    if text is None:
        return None
    wrapped = syntax == "xliff-1.2" and PLACEHOLDER in text
    return (text, [PLACEHOLDER] if wrapped else [])


# (the tag syntax as given, the syntax meant): a member, its value, and none (the native
# syntax, which leaves the placeholder as it is written).
SYNTAXES = [
    pytest.param(TagSyntax.XLIFF_12, "xliff-1.2", id="member"),
    pytest.param("xliff-1.2", "xliff-1.2", id="value"),
    pytest.param(None, "native", id="omitted"),
]


@pytest.mark.parametrize(("given", "syntax"), SYNTAXES)
@pytest.mark.parametrize("path", ["parse", "importers"])
@pytest.mark.parametrize("name", list(FORMATS))
def test_either_path_reads_path_objects_and_a_syntax_by_member_or_value(
    tmp_path, name, path, given, syntax
):
    write, held, parse_path, pipeline_path = FORMATS[name]
    function = parse_path if path == "parse" else pipeline_path
    arguments = write(tmp_path)
    keywords = {"progress": False, "include_tags": True}
    if given is not None:
        keywords["tag_syntax"] = given
    read = function(*arguments, **keywords)
    expected = {
        locale: {source: _expected(text, syntax) for source, text in texts.items()}
        for locale, texts in held(*arguments).items()
    }
    got = {
        locale: {_content(source)[0]: _content(text) for source, text in texts.items()}
        for locale, texts in _per_locale(read).items()
    }
    assert got == expected
    # The sources too carry the syntax asked for.
    sources = [
        _content(unit.source) for document in _documents(read) for unit in document.data.values()
    ]
    assert {source for source, _ in sources} == set(SOURCES)
    assert all(codes == _expected(text, syntax)[1] for text, codes in sources)


def _documents(read):
    return list(read.values()) if isinstance(read, dict) else [read]


# A refused argument on each path, named by that path.
REFUSALS = [
    (
        pavix.parse.po_targets,
        (b"messages.pot", {}),
        "parse.po_targets(): argument 'source_filepath'",
    ),
    (
        importers.import_po_targets,
        (b"messages.pot", {}),
        "importers.import_po_targets(): argument 'source_filepath'",
    ),
    (pavix.parse.csv_targets, (b"m.csv",), "parse.csv_targets(): argument 'filepath'"),
    (
        importers.import_csv_targets,
        (b"m.csv",),
        "importers.import_csv_targets(): argument 'filepath'",
    ),
    (pavix.parse.xlsx_targets, (b"m.xlsx",), "parse.xlsx_targets(): argument 'filepath'"),
    (
        importers.import_xlsx_targets,
        (b"m.xlsx",),
        "importers.import_xlsx_targets(): argument 'filepath'",
    ),
]


@pytest.mark.parametrize(("function", "arguments", "named"), REFUSALS)
def test_a_refusal_names_the_path_called(function, arguments, named):
    message = f"{named}: str or os.PathLike object expected; got bytes"
    with pytest.raises(TypeError) as refused:
        function(*arguments, progress=False)
    assert str(refused.value) == message
