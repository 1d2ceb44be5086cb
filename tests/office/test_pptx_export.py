"""Presentations back with their translations: python-pptx and lxml read what export_pptx
wrote; paragraphs keep their fields (where the translation places them) and first run's look,
hidden slides stay as they were."""

from __future__ import annotations

import base64
import io
import zipfile

import pptx
import pytest
from lxml import etree
from office_packages import PPTX_TYPES, A, P, package, slide
from pptx.util import Inches

from pavix.data.structure import Data
from pavix.exporters import pptx as pptx_exporter
from pavix.office import (
    ExtraTranslationPolicy,
    MissingTranslationPolicy,
    OfficeExportOptions,
    OfficeReinsertionError,
    OfficeUnsupportedPackageError,
    export_pptx,
    import_pptx,
)

PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="
)
NS = {"a": A, "p": P}
XML_SPACE = "{http://www.w3.org/XML/1998/namespace}space"


def translated(text: str) -> str:
    return "«" + text.upper() + "»"


@pytest.fixture
def deck_file(tmp_path):
    presentation = pptx.Presentation()
    first = presentation.slides.add_slide(presentation.slide_layouts[1])
    first.shapes.title.text = "Welcome"
    body = first.placeholders[1].text_frame
    body.text = "Point one"
    body.add_paragraph().text = "Point two"
    table = first.shapes.add_table(1, 2, Inches(1), Inches(3), Inches(4), Inches(1)).table
    table.cell(0, 0).text = "Left cell"
    table.cell(0, 1).text = "Right cell"
    picture = first.shapes.add_picture(io.BytesIO(PNG), Inches(5), Inches(5))
    picture._element.nvPicPr.cNvPr.set("descr", "A red dot")
    picture._element.nvPicPr.cNvPr.set("title", "Dot")
    first.notes_slide.notes_text_frame.text = "Say hello"
    presentation.core_properties.title = "Deck title"
    path = tmp_path / "source.pptx"
    presentation.save(path)
    return path


def _slide_texts(presentation) -> list[str]:
    texts = []
    for shape in presentation.slides[0].shapes:
        if shape.has_text_frame:
            texts += [p.text for p in shape.text_frame.paragraphs]
        if getattr(shape, "has_table", False) and shape.has_table:
            texts += [c.text for row in shape.table.rows for c in row.cells]
    return texts


def test_round_trip_puts_every_translation_where_python_pptx_reads_it(deck_file, tmp_path):
    document = import_pptx(deck_file, "en", "fr", progress=False)
    for unit in document.data.values():
        unit.target = translated(unit.source)
    options = OfficeExportOptions(
        extra_translation_policy=ExtraTranslationPolicy.ERROR,
        missing_translation_policy=MissingTranslationPolicy.ERROR,
    )
    output = tmp_path / "out.pptx"
    result = export_pptx(document, output, options=options)
    assert result.units_written == len(document.data)

    again = import_pptx(output, progress=False)
    assert list(again.data) == list(document.data)
    assert [u.source for u in again.data.values()] == [u.target for u in document.data.values()]
    written = pptx.Presentation(output)
    expected = ["Welcome", "Point one", "Point two", "Left cell", "Right cell"]
    assert _slide_texts(written) == [translated(t) for t in expected]
    assert written.slides[0].notes_slide.notes_text_frame.text == translated("Say hello")
    assert written.core_properties.title == translated("Deck title")
    picture = [s for s in written.slides[0].shapes if s.shape_type == 13][0]
    names = picture._element.nvPicPr.cNvPr
    assert (names.get("title"), names.get("descr")) == (translated("Dot"), translated("A red dot"))
    translated_parts = {u.extensions["office.part"] for u in document.data.values()}
    with zipfile.ZipFile(deck_file) as source, zipfile.ZipFile(output) as out:
        for old, new in zip(source.infolist(), out.infolist(), strict=True):
            assert (new.filename, new.date_time) == (old.filename, old.date_time)
            if new.filename in translated_parts:
                etree.fromstring(out.read(new))
            else:
                assert out.read(new) == source.read(old), new.filename


def test_exporter_module_takes_the_source_third(deck_file, tmp_path):
    document = import_pptx(deck_file, "en", progress=False)
    document.data["pptx:slide/1:p/0"].target = "Bienvenue"
    del document.extensions["source_file"]
    result = pptx_exporter.export_pptx(document, tmp_path / "out.pptx", str(deck_file))
    assert result.units_written == 1
    assert pptx.Presentation(tmp_path / "out.pptx").slides[0].shapes.title.text == "Bienvenue"
    with pytest.raises(OfficeReinsertionError) as caught:
        export_pptx(document, tmp_path / "none.pptx")
    assert str(caught.value) == (
        "PPTX export requires source_pptx or document.extensions['source_file']"
    )


def test_word_package_exported_as_presentation_is_refused(tmp_path):
    from office_packages import docx_package, word_body, word_paragraph

    source = tmp_path / "words.docx"
    source.write_bytes(docx_package(word_body(word_paragraph("x"))))
    document = import_pptx(
        package({"[Content_Types].xml": PPTX_TYPES, "ppt/slides/slide1.xml": slide("x")}),
        progress=False,
    )
    with pytest.raises(OfficeUnsupportedPackageError) as caught:
        export_pptx(document, tmp_path / "out.pptx", source_pptx=source)
    assert str(caught.value) == "Expected PPTX package, detected DOCX"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["words.docx"]


# ---- one paragraph ------------------------------------------------------------------------

BOLD = "<a:rPr lang='en-US' b='1'/>"


def _deck(*parts: tuple[str, str]) -> bytes:
    return package(
        {"[Content_Types].xml": PPTX_TYPES, "ppt/presentation.xml": "<p/>", **dict(parts)}
    )


def _slide_with(paragraph_xml: str, *, attributes: str = "") -> str:
    return (
        f'<p:sld xmlns:p="{P}" xmlns:a="{A}"{attributes}><p:cSld><p:spTree><p:sp><p:txBody>'
        f"{paragraph_xml}</p:txBody></p:sp></p:spTree></p:cSld></p:sld>"
    )


def _export(tmp_path, parts, translations, **options):
    source = tmp_path / "hand.pptx"
    source.write_bytes(_deck(*parts))
    document = import_pptx(source, "en", progress=False)
    for unit_id, text in translations.items():
        document.data.setdefault(unit_id, Data(source="")).target = text
    output = tmp_path / "out.pptx"
    result = export_pptx(document, output, options=OfficeExportOptions(**options))
    with zipfile.ZipFile(output) as archive:
        return result, {n: archive.read(n) for n in archive.namelist()}


def _shape(paragraph) -> list[str]:
    """The paragraph's children as tag[:run text][+bold]."""
    shown = []
    for child in paragraph:
        name = etree.QName(child).localname
        text = child.find("a:t", NS)
        if text is not None:
            name += ":" + (text.text or "")
            if name.startswith("r:"):
                assert text.get(XML_SPACE) == "preserve"
        properties = child.find("a:rPr", NS)
        if properties is not None and properties.get("b") == "1":
            name += "+bold"
        shown.append(name)
    return shown


@pytest.mark.parametrize(
    ("paragraph", "translation", "shape"),
    [
        pytest.param(
            f"<a:pPr/><a:r>{BOLD}<a:t>one</a:t></a:r><a:fld id='{{1}}' type='slidenum'>"
            "<a:t>3</a:t></a:fld><a:r><a:t>two</a:t></a:r><a:endParaRPr/>",
            "eins {PAVIX_P1}",
            ["pPr", "r:eins +bold", "fld:3", "endParaRPr"],
            id="field-stays",
        ),
        pytest.param(
            f"<a:pPr/><a:r>{BOLD}<a:t>one</a:t></a:r><a:fld id='{{1}}' type='slidenum'>"
            "<a:t>3</a:t></a:fld><a:r><a:t>two</a:t></a:r><a:endParaRPr/>",
            "{PAVIX_P1} eins\nzwei",
            ["pPr", "fld:3", "r: eins+bold", "br", "r:zwei+bold", "endParaRPr"],
            id="field-moves-where-its-code-stands",
        ),
        pytest.param(
            f"<a:r>{BOLD}<a:t>a</a:t></a:r><a:br/><a:r><a:t>b</a:t></a:r>",
            "x\ny\nz",
            ["r:x+bold", "br", "r:y+bold", "br", "r:z+bold"],
            id="three-lines",
        ),
        pytest.param(
            "<a:r><a:t>a</a:t></a:r>", "x\n", ["r:x", "br", "r:"], id="trailing-line-feed"
        ),
        pytest.param("<a:r><a:t>a</a:t></a:r>", "", ["r:"], id="empty-translation"),
        pytest.param(
            "<a:pPr/><a:endParaRPr/>", "neu", ["pPr", "r:neu", "endParaRPr"], id="before-end"
        ),
        pytest.param("<a:pPr/>", "neu", ["pPr", "r:neu"], id="at-the-end"),
    ],
)
def test_paragraph_replacement(tmp_path, paragraph, translation, shape):
    part = _slide_with(f"<a:p>{paragraph}</a:p>")
    _, files = _export(
        tmp_path, [("ppt/slides/slide1.xml", part)], {"pptx:slide/1:p/0": translation}
    )
    root = etree.fromstring(files["ppt/slides/slide1.xml"])
    assert _shape(root.find(".//a:p", NS)) == shape


def test_alternative_text_positions_are_those_of_the_source(tmp_path):
    # The first paragraph grows by two runs and two breaks, which moves every later node.
    part = (
        f'<p:sld xmlns:p="{P}" xmlns:a="{A}"><p:cSld><p:spTree>'
        "<p:sp><p:txBody><a:p><a:r><a:t>one line</a:t></a:r></a:p></p:txBody></p:sp>"
        "<p:pic><p:nvPicPr><p:cNvPr id='2' name='p' title='Cat' descr='A cat'/></p:nvPicPr></p:pic>"
        "</p:spTree></p:cSld></p:sld>"
    )
    source = tmp_path / "hand.pptx"
    source.write_bytes(_deck(("ppt/slides/slide1.xml", part)))
    document = import_pptx(source, progress=False)
    for unit in document.data.values():
        unit.target = {"one line": "a\nb\nc", "Cat": "Katze", "A cat": "Eine Katze"}[unit.source]
    options = OfficeExportOptions(extra_translation_policy=ExtraTranslationPolicy.ERROR)
    export_pptx(document, tmp_path / "out.pptx", options=options)
    with zipfile.ZipFile(tmp_path / "out.pptx") as archive:
        root = etree.fromstring(archive.read("ppt/slides/slide1.xml"))
    names = root.find(".//p:cNvPr", NS)
    assert (names.get("title"), names.get("descr")) == ("Katze", "Eine Katze")


COMMENTS = (
    '<p:cmLst xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">'
    "<p:cm><p:pos/><p:text>First remark</p:text></p:cm>"
    "<p:cm><p:text>Second <!-- kept -->remark</p:text></p:cm></p:cmLst>"
)


def test_comment_texts_replace_the_text_before_their_first_child(tmp_path):
    parts = [("ppt/slides/slide1.xml", slide("Shown")), ("ppt/comments/comment1.xml", COMMENTS)]
    translations = {
        "pptx:comment/comment1:comment/3": "Erste",
        "pptx:comment/comment1:comment/5": "Zweite ",
    }
    result, files = _export(tmp_path, parts, translations)
    assert result.units_written == 2
    comments = etree.fromstring(files["ppt/comments/comment1.xml"])
    texts = comments.findall(".//p:text", NS)
    assert texts[0].text == "Erste"
    # The XML comment and the text after it stay.
    assert (texts[1].text, texts[1][0].text, texts[1][0].tail) == ("Zweite ", " kept ", "remark")


def test_hidden_slide_is_left_as_it_was(tmp_path):
    hidden = _slide_with("<a:p><a:r><a:t>Secret</a:t></a:r></a:p>", attributes=' show="0"')
    parts = [("ppt/slides/slide1.xml", slide("Shown")), ("ppt/slides/slide2.xml", hidden)]
    translations = {"pptx:slide/1:p/0": "Gezeigt", "pptx:slide/2:p/0": "Geheim"}
    result, files = _export(tmp_path, parts, translations, include_hidden_slides=False)
    assert result.units_written == 1
    assert [w.message for w in result.warnings] == [
        "1 supplied translation unit(s) did not match source document"
    ]
    assert files["ppt/slides/slide2.xml"] == hidden.encode()


def test_alternative_text_only_when_the_area_is_off(tmp_path):
    part = _slide_with("<a:p><a:r><a:t>Body</a:t></a:r></a:p>").replace(
        "<p:sp>", "<p:sp><p:nvSpPr><p:cNvPr id='1' name='s' descr='Shape'/></p:nvSpPr>"
    )
    source = tmp_path / "hand.pptx"
    source.write_bytes(_deck(("ppt/slides/slide1.xml", part)))
    document = import_pptx(source, progress=False)
    for unit in document.data.values():
        unit.target = unit.source.upper()
    result = export_pptx(
        document, tmp_path / "out.pptx", options=OfficeExportOptions(include_slides=False)
    )
    assert result.units_written == 1
    again = import_pptx(tmp_path / "out.pptx", progress=False)
    assert sorted(u.source for u in again.data.values()) == ["Body", "SHAPE"]


@pytest.mark.parametrize(
    ("part", "policy", "warned"),
    [
        ("ppt/diagrams/data1.xml", MissingTranslationPolicy.WARN, ["pptx:diagram/data1:p/0"]),
        ("ppt/slides/slide1.xml", MissingTranslationPolicy.WARN, []),
        ("ppt/diagrams/data1.xml", MissingTranslationPolicy.PRESERVE, []),
    ],
)
def test_blank_diagram_paragraphs_are_reported(tmp_path, part, policy, warned):
    blank = (
        f'<dgm:dataModel xmlns:dgm="urn:d" xmlns:a="{A}">'
        "<a:p><a:r><a:t>   </a:t></a:r></a:p></dgm:dataModel>"
    )
    source = tmp_path / "hand.pptx"
    source.write_bytes(_deck((part, blank), ("ppt/slides/slide9.xml", slide("Other"))))
    document = import_pptx(source, progress=False)
    result = export_pptx(
        document,
        tmp_path / "out.pptx",
        options=OfficeExportOptions(missing_translation_policy=policy),
    )
    assert [w.unit_id for w in result.warnings if w.unit_id != "pptx:slide/9:p/0"] == warned


def test_described_element_inside_a_replaced_run(tmp_path):
    run = (
        "<a:r><a:rPr b='1'><a:hlinkClick r:id='' xmlns:r='urn:r' descr='Link'/></a:rPr>"
        "<a:t>x</a:t></a:r>"
    )
    part = _slide_with(f"<a:p>{run}</a:p>")
    source = tmp_path / "hand.pptx"
    source.write_bytes(_deck(("ppt/slides/slide1.xml", part)))
    document = import_pptx(source, progress=False)
    for unit in document.data.values():
        # The linked run is a link: its words stand between the link's two codes.
        unit.target = {
            "{PAVIX_P1}x{PAVIX_P2}": "{PAVIX_P1}eins\nzwei{PAVIX_P2}",
            "Link": "Verweis",
        }[unit.source]
    options = OfficeExportOptions(extra_translation_policy=ExtraTranslationPolicy.ERROR)
    result = export_pptx(document, tmp_path / "out.pptx", options=options)
    assert result.units_written == 2
    with zipfile.ZipFile(tmp_path / "out.pptx") as archive:
        root = etree.fromstring(archive.read("ppt/slides/slide1.xml"))
    # Both new runs copy the first run's properties, with the description as translated, and
    # the break between them, inside the link, follows its click too.
    links = root.findall(".//a:hlinkClick", NS)
    assert [link.get("descr") for link in links] == ["Verweis", "Verweis", "Verweis"]
    assert _shape(root.find(".//a:p", NS)) == ["r:eins+bold", "br+bold", "r:zwei+bold"]


_MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
_A14 = "http://schemas.microsoft.com/office/drawing/2010/main"
_MATH = "http://schemas.openxmlformats.org/officeDocument/2006/math"
# An equation as PowerPoint writes it: the math in the choice, a picture-less run as fallback.
_EQUATION = (
    f'<mc:AlternateContent xmlns:mc="{_MC}" xmlns:a14="{_A14}" xmlns:m="{_MATH}">'
    '<mc:Choice Requires="a14"><a14:m><m:oMath><m:r><m:t>x+1</m:t></m:r></m:oMath></a14:m>'
    "</mc:Choice><mc:Fallback><a:r><a:t>x+1</a:t></a:r></mc:Fallback></mc:AlternateContent>"
)


@pytest.mark.parametrize(
    "paragraph",
    [
        pytest.param(f"<a:p>{_EQUATION}<a:r><a:t>Own text</a:t></a:r></a:p>", id="equation-first"),
        pytest.param(f"<a:p><a:r><a:t>Own text</a:t></a:r>{_EQUATION}</a:p>", id="text-first"),
    ],
)
def test_translation_replaces_exactly_the_runs_the_reader_read(tmp_path, paragraph):
    source = tmp_path / "hand.pptx"
    source.write_bytes(_deck(("ppt/slides/slide1.xml", _slide_with(paragraph))))
    document = import_pptx(source, "en", progress=False)
    assert {k: u.source for k, u in document.data.items()} == {"pptx:slide/1:p/0": "Own text"}
    _, written = _export(
        tmp_path,
        [("ppt/slides/slide1.xml", _slide_with(paragraph))],
        {"pptx:slide/1:p/0": "Eigener Text"},
    )
    root = etree.fromstring(written["ppt/slides/slide1.xml"])
    again = import_pptx(tmp_path / "out.pptx", progress=False)
    assert {k: u.source for k, u in again.data.items()} == {"pptx:slide/1:p/0": "Eigener Text"}
    # The equation, choice and fallback, is left as it was.
    assert root.find(f".//{{{_MATH}}}t").text == "x+1"
    assert root.find(f".//{{{_MC}}}Fallback/a:r/a:t", NS).text == "x+1"
