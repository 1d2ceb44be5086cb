"""Translations a regeneration cannot place: a sheet with no target column for the run, and
a unit of the document the original lacks, in every format, those regenerated through their
exporters too. The run fails before any output exists, naming the file and the unit; a
document without such translations still gives the file back."""

import asyncio
import csv
import json
import zipfile

import docx
import openpyxl
import polib
import pptx
import pytest
from lxml import etree
from lxml import html as lxml_html

import pavix.exporters
import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.exporters import regen as regen_entries


def _csv_sheet(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as stream:
        csv.writer(stream).writerows(rows)


def _xlsx_sheet(path, rows):
    book = openpyxl.Workbook()
    for row in rows:
        book.active.append(row)
    book.save(path)


def _docx_document(path, texts):
    made = docx.Document()
    for text in texts:
        made.add_paragraph(text)
    made.save(path)


def _pptx_deck(path, texts):
    made = pptx.Presentation()
    frame = made.slides.add_slide(made.slide_layouts[6]).shapes.add_textbox(0, 0, 9, 9).text_frame
    frame.text = texts[0]
    for text in texts[1:]:
        frame.add_paragraph().text = text
    made.save(path)


def _zip_package(path, members):
    with zipfile.ZipFile(path, "w") as archive:
        for name, content in members.items():
            archive.writestr(name, content)


IDML_STORY = "Stories/Story_u1.xml"


def _idml_paragraphs(path):
    with zipfile.ZipFile(path) as archive:
        root = etree.fromstring(archive.read(IDML_STORY))
    return ["".join(p.itertext()) for p in root.iter("ParagraphStyleRange")]


def _csv_cells(path):
    with open(path, encoding="utf-8-sig", newline="") as stream:
        return list(csv.reader(stream))


def _xlsx_cells(path):
    sheet = openpyxl.load_workbook(path).active
    return [[cell if cell is not None else "" for cell in row] for row in sheet.values]


FORMATS = {
    "csv": (_csv_sheet, pavix.parse.csv, regen.csv, _csv_cells),
    "xlsx": (_xlsx_sheet, pavix.parse.xlsx, regen.xlsx, _xlsx_cells),
}


def _streaming(document):
    return StreamingStructure(
        document.source_locale, document.target_locale, iter(list(document.data.items()))
    )


@pytest.mark.parametrize("fmt", FORMATS)
@pytest.mark.parametrize(
    "rows, options",
    [
        ([["Hello"], ["World"]], {}),  # source column only
        ([["en", "de"], ["Hello", ""], ["World", ""]], {"target_locale": "ja"}),
    ],
)
@pytest.mark.parametrize("streaming", [False, True])
def test_translation_without_a_target_column_raises(tmp_path, fmt, rows, options, streaming):
    make, read, regenerate, cells = FORMATS[fmt]
    original = tmp_path / f"in.{fmt}"
    make(original, rows)
    document = read(str(original), progress=False)
    second = list(document.data)[1]
    locale = options.get("target_locale")
    if locale:
        # A run for a locale of its own writes that locale's translation; the legacy target
        # speaks for the document's locale only.
        document.data[second].targets[locale] = TargetData("Welt")
    else:
        document.data[second].target = "Welt"
    output = tmp_path / f"out.{fmt}"

    # Untranslated units leave the sheet as it was.
    untranslated = read(str(original), progress=False)
    regenerate(untranslated, original, output, **options)
    assert cells(output) == cells(original)
    output.unlink()

    if streaming:
        document = _streaming(document)
    with pytest.raises(ValueError, match="no target column") as raised:
        regenerate(document, original, output, **options)
    assert str(original) in str(raised.value)
    assert repr(second) in str(raised.value)
    assert not output.exists()


# -- a translated unit the original lacks, for every format: the original is read by its
# -- reader, one unit is translated, and a unit "gone" is added that the file has no place for

ORIGINALS = {
    "po": ('msgid ""\nmsgstr "Language: de\\n"\n\nmsgid "Hello"\nmsgstr ""\n', pavix.parse.po),
    "xliff": (
        '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="f"'
        ' source-language="en" target-language="de" datatype="plaintext"><body>'
        '<trans-unit id="h"><source>Hello</source></trans-unit></body></file></xliff>',
        pavix.parse.xliff,
    ),
    "tmx": (
        '<tmx version="1.4"><header srclang="en"/><body><tu tuid="h">'
        '<tuv xml:lang="en"><seg>Hello</seg></tuv><tuv xml:lang="de"><seg/></tuv></tu>'
        "</body></tmx>",
        pavix.parse.tmx,
    ),
    "json": ('{"hello": "Hello"}', pavix.parse.json_i18n),
    "csv": ("en,de\nHello,\n", pavix.parse.csv),
    "xlsx": ([["en", "de"], ["Hello", None]], pavix.parse.xlsx),
    "html": ("<!DOCTYPE html><html><body><p>Hello</p></body></html>", pavix.parse.html),
    "idml": (
        {
            "mimetype": "application/vnd.adobe.indesign-idml-package",
            "designmap.xml": '<?xml version="1.0"?><Document/>',
            IDML_STORY: '<?xml version="1.0"?><idPkg:Story xmlns:idPkg="x"><Story Self="u1">'
            '<ParagraphStyleRange AppliedParagraphStyle="P"><CharacterStyleRange>'
            "<Content>Hello</Content></CharacterStyleRange></ParagraphStyleRange></Story>"
            "</idPkg:Story>",
        },
        pavix.parse.idml,
    ),
    "docx": (["Hello"], pavix.parse.docx),
    "pptx": (["Hello"], pavix.parse.pptx),
}
# Originals that are not text are made by a library or zipfile.
MAKE = {"xlsx": _xlsx_sheet, "idml": _zip_package, "docx": _docx_document, "pptx": _pptx_deck}
REGENERATE = {
    "po": regen.po,
    "xliff": regen.xliff,
    "tmx": regen.tmx,
    "json": regen.json_i18n,
    "csv": regen.csv,
    "xlsx": regen.xlsx,
    "html": regen.html,
    "idml": regen.idml,
    "docx": regen.docx,
    "pptx": regen.pptx,
}
# The page and the IDML package are regenerated for the document's own locale only.
NO_LOCALE_OPTION = {"html", "idml"}
# The text each output holds for the translated unit, read back by an outside reader.
READ_BACK = {
    "po": lambda path: polib.pofile(str(path)).find("Hello").msgstr,
    "xliff": lambda path: "".join(
        etree.parse(str(path)).getroot().itertext(tag="{*}target")
    ).strip(),
    "tmx": lambda path: etree.parse(str(path)).findtext("body/tu/tuv[2]/seg"),
    "json": lambda path: json.loads(path.read_text(encoding="utf-8"))["hello"],
    "csv": lambda path: _csv_cells(path)[1][1],
    "xlsx": lambda path: _xlsx_cells(path)[1][1],
    "html": lambda path: lxml_html.parse(str(path)).getroot().findtext(".//p"),
    "idml": lambda path: _idml_paragraphs(path)[0],
    "docx": lambda path: docx.Document(str(path)).paragraphs[0].text,
    "pptx": lambda path: pptx.Presentation(str(path)).slides[0].shapes[0].text_frame.text,
}


def _original(tmp_path, fmt):
    content, read = ORIGINALS[fmt]
    original = tmp_path / f"in.{fmt}"
    if fmt in MAKE:
        MAKE[fmt](original, content)
    else:
        original.write_text(content, encoding="utf-8")
    return original, read(str(original), progress=False) if fmt != "json" else read(str(original))


@pytest.mark.parametrize("fmt", ORIGINALS)
@pytest.mark.parametrize("where", ["first", "last"])
@pytest.mark.parametrize("streaming", [False, True])
def test_translation_the_original_lacks_raises(tmp_path, fmt, where, streaming):
    original, document = _original(tmp_path, fmt)
    regenerate = REGENERATE[fmt]
    unit_id = next(iter(document.data))  # the text; a deck has its masters' units too
    translated = {unit_id: document.data[unit_id]}
    translated[unit_id].targets = {"de": TargetData(text="Hallo")}
    output = tmp_path / f"out.{fmt}"

    def run(gone, **options):
        units = {"gone": gone, **translated} if where == "first" else {**translated, "gone": gone}
        made = BaseStructure(document.source_locale, "de", units)
        regenerate(_streaming(made) if streaming else made, original, output, **options)

    # "gone" before the unit passes it in a stream; after it, it is left at the stream's end.
    with pytest.raises(ValueError) as raised:
        run(Data("Gone", targets={"de": TargetData(text="Weg")}))
    assert str(original) in str(raised.value)
    assert "no place for the translation of unit 'gone'" in str(raised.value)
    assert not output.exists()

    # Without a text for the run's locale nothing is lost: the run succeeds.
    locale = {} if fmt in NO_LOCALE_OPTION else {"target_locale": "de"}
    run(Data("Gone", targets={"fr": TargetData(text="Parti")}), **locale)
    assert READ_BACK[fmt](output) == "Hallo"
    output.unlink()
    run(Data("Gone"))
    assert READ_BACK[fmt](output) == "Hallo"


@pytest.mark.parametrize("fmt", FORMATS)
def test_empty_sheet_has_no_place_for_a_translation(tmp_path, fmt):
    make, _read, regenerate, cells = FORMATS[fmt]
    original, output = tmp_path / f"in.{fmt}", tmp_path / f"out.{fmt}"
    make(original, [])
    regenerate(BaseStructure("en", "de", {"a": Data("Hello")}), original, output)
    assert cells(output) == cells(original)
    output.unlink()
    document = BaseStructure("en", "de", {"a": Data("Hello", target="Hallo")})
    with pytest.raises(ValueError, match="no place for the translation of unit 'a'"):
        regenerate(document, original, output)
    assert not output.exists()


@pytest.mark.parametrize("fmt", ["html", "idml", "docx", "pptx"])
def test_awaitable_twin_refuses_too(tmp_path, fmt):
    original, document = _original(tmp_path, fmt)
    document.data[next(iter(document.data))].target = "Hallo"
    document.data["gone"] = Data("Gone", target="Weg")
    output = tmp_path / f"out.{fmt}"
    regenerate = getattr(regen_entries, f"regen_{fmt}_async")
    with pytest.raises(ValueError) as raised:
        asyncio.run(regenerate(document, original, output))
    assert str(original) in str(raised.value)
    assert "no place for the translation of unit 'gone'" in str(raised.value)
    assert not output.exists()
    del document.data["gone"]
    asyncio.run(regenerate(document, original, output))
    assert READ_BACK[fmt](output) == "Hallo"


@pytest.mark.parametrize("fmt", ["docx", "pptx"])
@pytest.mark.parametrize("awaitable", [False, True])
def test_only_regeneration_refuses_what_the_package_cannot_hold(tmp_path, fmt, awaitable):
    """The same document: its regeneration fails naming the original and the unit, an export
    before and after it writes the package and reports the translation as extra."""
    original, document = _original(tmp_path, fmt)
    unit_id = next(iter(document.data))
    document.data[unit_id].targets = {"de": TargetData(text="Hallo")}
    units = {unit_id: document.data[unit_id], "gone": Data("Gone", target="Weg")}
    made = BaseStructure(document.source_locale, "de", units)
    tail = "_async" if awaitable else ""
    regenerate = getattr(regen_entries, f"regen_{fmt}{tail}")
    export = getattr(pavix.exporters, f"export_{fmt}{tail}")

    def run(call):
        return asyncio.run(call) if awaitable else call

    for step in ("before", "after"):
        if step == "after":
            with pytest.raises(ValueError) as raised:
                run(regenerate(made, original, tmp_path / f"regen.{fmt}"))
            assert str(raised.value) == (
                f"{fmt.upper()} regeneration of {str(original)!r}: the original has no place"
                " for the translation of unit 'gone'"
            )
            assert not (tmp_path / f"regen.{fmt}").exists()
        output = tmp_path / f"{step}.{fmt}"
        result = run(export(made, output, **{f"source_{fmt}": original}))
        assert READ_BACK[fmt](output) == "Hallo"
        assert [warning.code for warning in result.warnings] == ["office.extra_translation"]
