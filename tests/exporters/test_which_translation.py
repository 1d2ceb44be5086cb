"""Which translation of a unit is written: one rule for every writer and regeneration, judged
in the written files by outside readers (polib, lxml, csv, openpyxl, json, html5lib,
python-docx, python-pptx, zipfile). An edit through ``unit.target`` or
``unit.targets[locale]`` is written; two different translations of one locale that nothing
tells apart are refused, naming the unit."""

import csv
import json
import re
import zipfile

import docx
import html5lib
import openpyxl
import polib
import pptx
import pytest
from lxml import etree

import pavix.parse
from pavix import placeholders
from pavix.data.structure import BaseStructure, Data, TargetData
from pavix.parse import write

XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"

PO = """msgid ""
msgstr ""
"Language: fr\\n"
"Content-Type: text/plain; charset=UTF-8\\n"

msgid "Hello"
msgstr "Bonjour"
"""

MULTI_FILE_XLIFF = """<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
  <file original="a.txt" source-language="en" target-language="fr" datatype="plaintext">
    <body><trans-unit id="1"><source>Hello</source><target>Bonjour</target></trans-unit></body>
  </file>
  <file original="b.txt" source-language="en" target-language="de" datatype="plaintext">
    <body><trans-unit id="2"><source>Bye</source><target>Tschuss</target></trans-unit></body>
  </file>
</xliff>
"""

REFUSED = 'unit "u0" holds two different translations for "fr"'
# The unit's source: a plain text, or one with a placeholder (a unit with codes, which the
# writers take through their native record's road).
SOURCES = ("Hello", "Hello %s")


# ---------------------------------------------------------------------------------------
# What an outside reader finds: every translation of the source "Hello" (or "Hello %s"), over
# all files.


def _files(path):
    return sorted(p for p in path.rglob("*") if p.is_file()) if path.is_dir() else [path]


def _po(path):
    return [e.msgstr for e in polib.pofile(str(path)) if e.msgid in SOURCES]


def _xliff(path):
    root = etree.parse(str(path)).getroot()
    return [
        "".join(unit.find(XLIFF + "target").itertext())
        for unit in root.iter(XLIFF + "trans-unit")
        if "".join(unit.find(XLIFF + "source").itertext()) in SOURCES
        and unit.find(XLIFF + "target") is not None
    ]


def _tmx(path):
    root = etree.parse(str(path)).getroot()
    source = root.find("header").get("srclang")
    found = []
    for tu in root.iter("tu"):
        texts = {tuv.get(XML_LANG): "".join(tuv.find("seg").itertext()) for tuv in tu.iter("tuv")}
        if texts.get(source) in SOURCES:
            found += [text for lang, text in texts.items() if lang != source]
    return found


def _csv(path):
    with open(path, newline="", encoding="utf-8") as handle:
        rows = list(csv.DictReader(handle))
    return [
        value
        for row in rows
        if row["source"] in SOURCES
        for name, value in row.items()
        if name.startswith("target") and value
    ]


def _xlsx(path):
    book = openpyxl.load_workbook(path, read_only=True)
    try:
        rows = list(book.worksheets[0].iter_rows(values_only=True))
    finally:
        book.close()
    header = list(rows[0])
    source = header.index("source")
    return [
        value
        for row in rows[1:]
        if row[source] in SOURCES
        for name, value in zip(header, row, strict=True)
        if name.startswith("target") and value
    ]


def _json(path):
    with open(path, encoding="utf-8") as handle:
        return [v for v in json.load(handle).values() if v not in SOURCES]


def _html(path):
    tree = html5lib.parse(path.read_bytes(), namespaceHTMLElements=False)
    return [t for t in ("".join(p.itertext()) for p in tree.iter("p")) if t not in SOURCES]


def _docx(path):
    return [p.text for p in docx.Document(str(path)).paragraphs if p.text not in SOURCES]


def _pptx(path):
    slides = pptx.Presentation(str(path)).slides
    return [
        p.text
        for slide in slides
        for shape in slide.shapes
        if shape.has_text_frame
        for p in shape.text_frame.paragraphs
        if p.text not in SOURCES
    ]


def _idml(path):
    """The paragraphs of every story of the package, read with zipfile and lxml."""
    found = []
    with zipfile.ZipFile(path) as package:
        for name in package.namelist():
            if name.startswith("Stories/"):
                story = etree.fromstring(package.read(name))
                for paragraph in story.iter("ParagraphStyleRange"):
                    text = "".join(c.text or "" for c in paragraph.iter("Content"))
                    if text not in SOURCES:
                        found.append(text)
    return found


def _texts(read, path):
    return sorted({text for each in _files(path) for text in read(each)})


# ---------------------------------------------------------------------------------------
# Writers and regenerations


# Each package holds one paragraph, "Hello" or (with `codes`) "Hello %s".


def _package_path(tmp_path, suffix, codes):
    return tmp_path / f"source{'-codes' if codes else ''}.{suffix}"


def _source_docx(tmp_path, codes=False):
    path = _package_path(tmp_path, "docx", codes)
    if not path.exists():
        page = docx.Document()
        page.add_paragraph(SOURCES[codes])
        page.save(str(path))
    return path


def _source_pptx(tmp_path, codes=False):
    path = _package_path(tmp_path, "pptx", codes)
    if not path.exists():
        deck = pptx.Presentation()
        slide = deck.slides.add_slide(deck.slide_layouts[6])
        box = slide.shapes.add_textbox(0, 0, 3000000, 1000000)
        box.text_frame.text = SOURCES[codes]
        deck.save(str(path))
    return path


IDML_STORY = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
    '<idPkg:Story xmlns:idPkg="http://ns.adobe.com/AdobeInDesign/idml/1.0/packaging"'
    ' DOMVersion="8.0"><Story Self="u1"><ParagraphStyleRange AppliedParagraphStyle="P">'
    "<CharacterStyleRange><Content>{}</Content></CharacterStyleRange>"
    "</ParagraphStyleRange></Story></idPkg:Story>"
)


def _source_idml(tmp_path, codes=False):
    path = _package_path(tmp_path, "idml", codes)
    if not path.exists():
        with zipfile.ZipFile(path, "w") as package:
            package.writestr("mimetype", "application/vnd.adobe.indesign-idml-package")
            package.writestr("designmap.xml", '<?xml version="1.0"?><Document/>')
            story = IDML_STORY.format(SOURCES[codes])
            package.writestr("Stories/Story_u1.xml", story, zipfile.ZIP_DEFLATED)
    return path


OFFICE_SOURCES = {"docx": _source_docx, "pptx": _source_pptx, "idml": _source_idml}


def _placed(kind, tmp_path, document):
    """The document's one unit under the id and place (extensions) the package's reader gives
    its "Hello" paragraph; other writers take it as it is."""
    if kind not in OFFICE_SOURCES:
        return document
    read = getattr(pavix.parse, kind)(str(OFFICE_SOURCES[kind](tmp_path)))
    ((unit_id, paragraph),) = [(i, u) for i, u in read.data.items() if u.source == "Hello"]
    ((_, unit),) = document.data.items()
    unit.extensions = {**paragraph.extensions, **unit.extensions}
    document.data = {unit_id: unit}
    return document


WRITERS = {
    "po": (lambda d, out, tmp: write.po(d, str(out)), _po),
    "xliff": (lambda d, out, tmp: write.xliff(d, str(out)), _xliff),
    "tmx": (lambda d, out, tmp: write.tmx(d, str(out)), _tmx),
    "csv": (lambda d, out, tmp: write.csv(d, str(out)), _csv),
    "xlsx": (lambda d, out, tmp: write.xlsx(d, str(out)), _xlsx),
    "json_i18n": (lambda d, out, tmp: write.json_i18n(d, str(out), False), _json),
    "html": (lambda d, out, tmp: write.html(d, str(out)), _html),
    "docx": (lambda d, out, tmp: write.docx(d, str(out), str(_source_docx(tmp))), _docx),
    "pptx": (lambda d, out, tmp: write.pptx(d, str(out), str(_source_pptx(tmp))), _pptx),
    "idml": (lambda d, out, tmp: write.idml(d, str(out), str(_source_idml(tmp))), _idml),
}


def _unit(target="AA", entry="FR", codes=False):
    """The unit; with `codes`, each text ends in a placeholder the reader's projection makes a
    code of."""
    if not codes:
        return Data("Hello", target=target, targets={"fr": TargetData(entry)})
    unit = Data("Hello %s", target=target + " %s", targets={"fr": TargetData(entry + " %s")})
    return placeholders.project_data(unit)


def _document(unit_id="u0", unit=None, *, target_locale=None, target_locales=(), codes=False):
    return BaseStructure(
        source_locale="en",
        target_locale=target_locale,
        target_locales=target_locales,
        data={unit_id: unit or _unit(codes=codes)},
    )


def _for_writer(kind, tmp_path, **fields):
    """The AA/FR unit under the id the writer needs (an office paragraph's own id)."""
    return _placed(kind, tmp_path, _document(**fields))


def _out(tmp_path, kind):
    suffix = {"json_i18n": "json", "html": "html"}.get(kind, kind)
    return tmp_path / f"out.{suffix}"


# The unit built with both translations and no target locale: with no locale to write, the
# legacy target; with a locale list, every locale the units carry is written, "fr" among them.
@pytest.mark.parametrize("kind", ["po", "csv", "xlsx", "json_i18n", "html", *OFFICE_SOURCES])
def test_no_locale_writes_the_legacy_target(tmp_path, kind):
    writer, read = WRITERS[kind]
    out = _out(tmp_path, kind)
    writer(_for_writer(kind, tmp_path), out, tmp_path)
    assert _texts(read, out) == ["AA"]


# With no locale list only XLIFF and TMX write a locale (the one the unit carries, "fr").
REFUSING = [
    (kind, locales)
    for kind in ("po", "xliff", "tmx", "csv", "xlsx", "json_i18n", "html", *OFFICE_SOURCES)
    for locales in ((), ("it",), ("fr",))
    if locales or kind in ("xliff", "tmx")
]


@pytest.mark.parametrize("codes", [False, True], ids=["plain", "codes"])
@pytest.mark.parametrize(("kind", "locales"), REFUSING)
def test_two_translations_of_one_locale_are_refused(tmp_path, kind, locales, codes):
    writer, _read = WRITERS[kind]
    # A list of locales makes these writers write one file per locale, into a folder.
    folder = kind in ("po", "json_i18n", "html", *OFFICE_SOURCES)
    out = tmp_path / "out" if folder else _out(tmp_path, kind)
    document = _placed(kind, tmp_path, _document(target_locales=locales, codes=codes))
    (unit_id,) = document.data
    with pytest.raises(ValueError, match=re.escape(REFUSED.replace('"u0"', f'"{unit_id}"'))):
        writer(document, out, tmp_path)
    assert not out.exists()


@pytest.mark.parametrize("kind", sorted(WRITERS))
def test_the_legacy_target_speaks_for_the_documents_locale_only(tmp_path, kind):
    """Listed "fr" (the document's) and "it": the legacy target is the "fr" translation and is
    written once, never again under "it" (the writers of all locales in one file included)."""
    writer, read = WRITERS[kind]
    fields = {"unit": Data("Hello", target="AA"), "target_locale": "fr"}
    fields["target_locales"] = ("fr", "it")
    out = _out(tmp_path, kind)
    writer(_placed(kind, tmp_path, _document(**fields)), out, tmp_path)
    assert [text for each in _files(out) for text in read(each)] == ["AA"]


def _with_codes(text):
    """An original's text with a placeholder after its source and its translation."""
    return text.replace("Hello", "Hello %s").replace("Bonjour", "Bonjour %s")


def _edit(unit, how, locale="fr"):
    """The translation (of a JSON i18n file, its text) replaced one way or the other: "Bonjour"
    becomes "EDIT", its placeholder's token kept."""
    entry = unit.targets.get(locale)
    current = unit.target if unit.target is not None else entry.text if entry else unit.source
    text = current.replace("Bonjour", "EDIT")
    if how == "target":
        unit.target = text
    else:
        unit.targets[locale] = TargetData(text)


def _edited(path, how):
    """The catalogue as read, its translation then edited one way or the other."""
    document = pavix.parse.po(str(path))
    (unit,) = document.data.values()
    _edit(unit, how)
    return document


@pytest.fixture(params=[False, True], ids=["plain", "codes"])
def po_file(tmp_path, request):
    path = tmp_path / "a.po"
    path.write_text(_with_codes(PO) if request.param else PO, encoding="utf-8")
    return path


def _written_as(path, text):
    """`text`, as the catalogue's translation is written: with its placeholder where it has
    one."""
    return text + " %s" if "Hello %s" in path.read_text(encoding="utf-8") else text


@pytest.mark.parametrize("how", ["target", "entry"])
@pytest.mark.parametrize("kind", ["po", "xliff", "tmx", "csv", "xlsx", "json_i18n", "html"])
def test_an_edit_is_written(tmp_path, po_file, kind, how):
    writer, read = WRITERS[kind]
    out = _out(tmp_path, kind)
    writer(_edited(po_file, how), out, tmp_path)
    assert _texts(read, out) == [_written_as(po_file, "EDIT")]


TMX = """<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header srclang="en" datatype="plaintext" segtype="sentence" adminlang="en"
 creationtool="t" creationtoolversion="1" o-tmf="t"/><body><tu tuid="h">
<tuv xml:lang="en"><seg>Hello</seg></tuv><tuv xml:lang="fr"><seg>Bonjour</seg></tuv>
</tu></body></tmx>
"""

XLIFF_FILE = """<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="a"
 source-language="en" target-language="fr" datatype="plaintext"><body>
<trans-unit id="h"><source>Hello</source><target>Bonjour</target></trans-unit></body></file></xliff>
"""


def _regenerated_csv(path):
    with open(path, newline="", encoding="utf-8") as handle:
        return [row["fr"] for row in csv.DictReader(handle) if row["en"] in SOURCES]


def _xlsx_original(path, codes=False):
    book = openpyxl.Workbook()
    book.active.append(["id", "en", "fr"])
    book.active.append(["h", "Hello %s", "Bonjour %s"] if codes else ["h", "Hello", "Bonjour"])
    book.save(path)


def _regenerated_xlsx(path):
    book = openpyxl.load_workbook(path, read_only=True)
    try:
        rows = list(book.worksheets[0].iter_rows(values_only=True))
    finally:
        book.close()
    header = list(rows[0])
    return [row[header.index("fr")] for row in rows[1:] if row[header.index("en")] in SOURCES]


def _regenerated_json(path):
    with open(path, encoding="utf-8") as handle:
        return list(json.load(handle).values())


# Each original read by its reader (the translation "Bonjour" for "fr"), then edited.
ORIGINALS = {
    "po": ("a.po", PO, _po),
    "csv": ("a.csv", "id,en,fr\r\nh,Hello,Bonjour\r\n", _regenerated_csv),
    "tmx": ("a.tmx", TMX, _tmx),
    "xliff": ("a.xlf", XLIFF_FILE, _xliff),
    "json_i18n": ("fr.json", '{"h": "Bonjour"}', _regenerated_json),
    "xlsx": ("a.xlsx", _xlsx_original, _regenerated_xlsx),
}


@pytest.mark.parametrize("codes", [False, True], ids=["plain", "codes"])
@pytest.mark.parametrize("how", ["target", "entry"])
@pytest.mark.parametrize("kind", sorted(ORIGINALS))
def test_an_edit_is_regenerated(tmp_path, kind, how, codes):
    name, text, read = ORIGINALS[kind]
    original = tmp_path / name
    if callable(text):
        text(original, codes)
    else:
        original.write_bytes((_with_codes(text) if codes else text).encode("utf-8"))
    document = getattr(pavix.parse, kind)(str(original))
    suffix = " %s" if codes else ""
    assert read(original) == ["Bonjour" + suffix]
    ((unit_id, unit),) = document.data.items()
    _edit(unit, how, document.target_locale or "fr")
    out = tmp_path / f"out.{name}"
    getattr(write.regen, kind)(document, str(original), str(out))
    assert read(out) == ["EDIT" + suffix], unit_id


# A package read by its reader ("Hello", no translation), its paragraph then translated one
# way or the other: the export into a copy and the regeneration both write the edit.
@pytest.mark.parametrize("codes", [False, True], ids=["plain", "codes"])
@pytest.mark.parametrize("how", ["target", "entry"])
@pytest.mark.parametrize("step", ["export", "regen"])
@pytest.mark.parametrize("kind", sorted(OFFICE_SOURCES))
def test_an_edit_of_a_package_is_written(tmp_path, kind, step, how, codes):
    _writer, read = WRITERS[kind]
    source = OFFICE_SOURCES[kind](tmp_path, codes)
    document = getattr(pavix.parse, kind)(str(source))
    (unit,) = [unit for unit in document.data.values() if unit.source.startswith("Hello")]
    text = unit.source.replace("Hello", "EDIT")
    if how == "target":
        unit.target = text
    else:
        unit.targets["fr"] = TargetData(text)
    out = _out(tmp_path, kind)
    if step == "export":
        getattr(write, kind)(document, str(out), str(source))
    else:
        getattr(write.regen, kind)(document, str(source), str(out))
    assert _texts(read, out) == ["EDIT" + (" %s" if codes else "")]


def test_an_unedited_document_writes_what_it_read(tmp_path, po_file):
    for kind, (writer, read) in WRITERS.items():
        if kind in OFFICE_SOURCES:
            continue
        out = _out(tmp_path, kind)
        writer(pavix.parse.po(str(po_file)), out, tmp_path)
        assert _texts(read, out) == [_written_as(po_file, "Bonjour")], kind


# ---------------------------------------------------------------------------------------
# A multi-file XLIFF: each unit holds its translation only under its file's locale.


@pytest.fixture
def multi_file(tmp_path):
    path = tmp_path / "multi.xlf"
    path.write_text(MULTI_FILE_XLIFF, encoding="utf-8")
    return path


def _xliff_targets(path):
    root = etree.parse(str(path)).getroot()
    return {
        (f.get("target-language"), unit.get("id")): "".join(unit.find(XLIFF + "target").itertext())
        for f in root.iter(XLIFF + "file")
        for unit in f.iter(XLIFF + "trans-unit")
        if unit.find(XLIFF + "target") is not None
    }


@pytest.mark.parametrize("how", ["target", "entry"])
def test_multi_file_xliff_edit_is_regenerated(tmp_path, multi_file, how):
    document = pavix.parse.xliff(str(multi_file))
    for unit in document.data.values():
        ((locale, _entry),) = unit.targets.items()
        if how == "target":
            unit.target = "[xx] " + unit.source
        else:
            unit.targets[locale] = TargetData("[xx] " + unit.source)
    out = tmp_path / "regen.xlf"
    write.regen.xliff(document, str(multi_file), str(out))
    assert _xliff_targets(out) == {("fr", "1"): "[xx] Hello", ("de", "2"): "[xx] Bye"}


@pytest.mark.parametrize("how", ["target", "entry"])
def test_multi_file_xliff_edit_is_written(tmp_path, multi_file, how):
    document = pavix.parse.xliff(str(multi_file))
    for unit in document.data.values():
        ((locale, _entry),) = unit.targets.items()
        if how == "target":
            unit.target = "[xx] " + unit.source
        else:
            unit.targets[locale] = TargetData("[xx] " + unit.source)
    out = tmp_path / "out.xlf"
    write.xliff(document, str(out))
    written = _xliff_targets(out)
    # Each unit's own file takes the edit.
    assert written[("fr", "1")] == "[xx] Hello"
    assert written[("de", "2")] == "[xx] Bye"


def test_multi_file_xliff_unedited_is_regenerated_as_read(tmp_path, multi_file):
    out = tmp_path / "regen.xlf"
    write.regen.xliff(pavix.parse.xliff(str(multi_file)), str(multi_file), str(out))
    assert _xliff_targets(out) == _xliff_targets(multi_file)
