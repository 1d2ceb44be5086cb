"""DOCX packages made with python-docx, read back: ids, texts, and every text python-docx
sees found exactly once."""

from __future__ import annotations

import base64
import io
from collections import Counter

import docx
import pytest
from lxml import etree
from office_packages import W, docx_package, word_body, word_paragraph

from pavix.office import OfficeImportOptions, import_docx

PNG = base64.b64decode(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="
)
VML = "urn:schemas-microsoft-com:vml"
MATH = "http://schemas.openxmlformats.org/officeDocument/2006/math"


def _append(parent, xml: str):
    element = etree.fromstring(xml)
    parent.append(element)
    return element


@pytest.fixture(scope="module")
def made():
    document = docx.Document()
    document.add_paragraph("First paragraph")
    document.add_paragraph("")
    document.add_paragraph("  padded  ")
    table = document.add_table(rows=2, cols=2)
    for row, texts in zip(table.rows, (("A1", "B1"), ("A2", "B2")), strict=True):
        for cell, text in zip(row.cells, texts, strict=True):
            cell.text = text
    boxed = document.add_paragraph("Outside")
    _append(
        boxed._p,
        f'<w:r xmlns:w="{W}" xmlns:v="{VML}"><w:pict><v:shape><v:textbox><w:txbxContent>'
        "<w:p><w:r><w:t>Inside</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape>"
        "</w:pict></w:r>",
    )
    maths = document.add_paragraph("Sum ")
    _append(maths._p, f'<m:oMath xmlns:m="{MATH}"><m:r><m:t>x=1</m:t></m:r></m:oMath>')
    pictured = document.add_paragraph()
    pictured.add_run().add_picture(io.BytesIO(PNG))
    document.inline_shapes[0]._inline.docPr.set("descr", "A red dot")
    document.add_comment(document.paragraphs[0].runs, text="Check this", author="Reviewer")
    section = document.sections[0]
    section.header.paragraphs[0].text = "Head text"
    section.footer.paragraphs[0].text = "Foot text"
    buffer = io.BytesIO()
    document.save(buffer)
    data = buffer.getvalue()
    return data, docx.Document(io.BytesIO(data))


def _python_docx_texts(document) -> Counter:
    texts = [p.text for p in document.paragraphs]
    for table in document.tables:
        for row in table.rows:
            texts += [p.text for cell in row.cells for p in cell.paragraphs]
    for section in document.sections:
        texts += [p.text for p in section.header.paragraphs + section.footer.paragraphs]
    for comment in document.comments:
        texts += [p.text for p in comment.paragraphs]
    return Counter(text for text in texts if text.strip())


def test_every_text_python_docx_sees_appears_once(made):
    data, oracle = made
    units = import_docx(data, progress=False).data
    read = Counter(
        unit.source for unit in units.values() if "office.alt_text" not in unit.extensions
    )
    # The text-box paragraph is a unit of its own that python-docx does not list.
    assert read == _python_docx_texts(oracle) + Counter({"Inside": 1})


def test_ids_and_texts(made):
    data, _ = made
    units = import_docx(data, progress=False).data
    texts = {unit_id: unit.source for unit_id, unit in units.items()}
    assert texts["docx:body:p/0"] == "First paragraph"
    assert "docx:body:p/1" not in texts
    assert texts["docx:body:p/2"] == "  padded  "
    assert texts["docx:header/1:p/0"] == "Head text"
    assert texts["docx:footer/1:p/0"] == "Foot text"
    assert texts["docx:comment:p/0"] == "Check this"
    # The text box: the enclosing paragraph keeps its own text only, the nested one takes
    # the next paragraph index.
    outside = next(key for key, text in texts.items() if text == "Outside")
    index = int(outside.rsplit("/", 1)[1])
    assert texts[f"docx:body:p/{index + 1}"] == "Inside"
    assert "Sum " in texts.values()
    assert not any("x=1" in text for text in texts.values())
    (alt,) = [key for key in texts if ":alt/" in key]
    assert texts[alt] == "A red dot"
    assert alt.startswith("docx:body:alt/")
    assert units[alt].extensions["office.alt_text"] == "true"


def test_unit_records(made):
    data, _ = made
    document = import_docx(data, "pt_BR", "de-AT", progress=False)
    assert (document.source_language, document.target_language) == ("pt", "de")
    unit = document.data["docx:body:p/0"]
    assert unit.status == "unknown"
    assert list(unit.extensions) == [
        "input_format",
        "office.format",
        "office.part",
        "office.container",
        "office.source_fingerprint",
    ]
    assert unit.extensions["office.part"] == "word/document.xml"
    assert unit.extensions["office.container"] == "body"
    assert (
        unit.extensions["office.source_fingerprint"]
        == document.extensions["office.source_fingerprint"]
    )
    assert unit.previous_context is None
    assert unit.next_context.unit_id == "docx:body:p/2"
    header = document.data["docx:header/1:p/0"]
    assert header.previous_context is None and header.next_context is None


@pytest.mark.parametrize(
    ("switch", "gone"),
    [
        ("include_headers_footers", ("docx:header/1:p/0", "docx:footer/1:p/0")),
        ("include_comments", ("docx:comment:p/0",)),
        ("include_alt_text", (":alt/",)),
    ],
)
def test_docx_switches(made, switch, gone):
    data, _ = made
    everything = list(import_docx(data, progress=False).data)
    without = list(
        import_docx(data, progress=False, options=OfficeImportOptions(**{switch: False})).data
    )
    dropped = [unit_id for unit_id in everything if unit_id not in without]
    assert dropped and all(any(mark in unit_id for mark in gone) for unit_id in dropped)


@pytest.mark.parametrize(
    ("paragraph", "text"),
    [
        ("<w:r><w:t>Hello</w:t><w:tab/><w:t>World</w:t></w:r>", "Hello\tWorld"),
        (
            "<w:pPr><w:tabs><w:tab w:val='left' w:pos='720'/></w:tabs></w:pPr>"
            "<w:r><w:t>Hello</w:t></w:r>",
            "Hello",
        ),
        (
            "<w:ins><w:r><w:t>new</w:t></w:r></w:ins><w:del><w:r><w:delText>old</w:delText></w:r></w:del>",
            "new",
        ),
        (
            "<w:r><w:t>Page </w:t></w:r><w:r><w:fldChar w:fldCharType='begin'/></w:r>"
            "<w:r><w:instrText>PAGE</w:instrText></w:r>"
            "<w:r><w:fldChar w:fldCharType='separate'/></w:r><w:r><w:t>3</w:t></w:r>"
            "<w:r><w:fldChar w:fldCharType='end'/></w:r>",
            "Page {PAVIX_P1}",
        ),
        ("<w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:cr/><w:t>c</w:t></w:r>", "a\nb\nc"),
        ("<w:hyperlink><w:r><w:t>link</w:t></w:r></w:hyperlink>", "{PAVIX_P1}link{PAVIX_P2}"),
        ("<w:r><w:t>a</w:t></w:r><!-- note --><w:r><w:t>b</w:t></w:r>", "ab"),
        (
            "<w:r><w:t>Out</w:t></w:r><w:sdt><w:sdtContent>"
            "<w:p><w:r><w:t>In</w:t></w:r></w:p></w:sdtContent></w:sdt>",
            "Out",
        ),
        (
            "<w:r><w:t>Sum </w:t></w:r>"
            "<m:oMath xmlns:m='urn:math'><m:r><m:t>x</m:t></m:r></m:oMath>",
            "Sum ",
        ),
    ],
    ids=[
        "tab",
        "tab-stops",
        "revisions",
        "field",
        "breaks",
        "hyperlink",
        "comment-node",
        "nested-paragraph",
        "foreign-namespace",
    ],
)
def test_paragraph_text(paragraph, text):
    data = docx_package(word_body(f"<w:p>{paragraph}</w:p>"))
    assert import_docx(data, progress=False).data["docx:body:p/0"].source == text


def test_blank_paragraphs_advance_the_index():
    body = word_body(
        word_paragraph("")
        + word_paragraph("Hello")
        + word_paragraph("   ")
        + "<w:p><w:r><w:br w:type='page'/></w:r></w:p>"
        + word_paragraph("World")
    )
    units = import_docx(docx_package(body), progress=False).data
    assert {k: v.source for k, v in units.items()} == {
        "docx:body:p/1": "Hello",
        "docx:body:p/4": "World",
    }


def test_text_limit_is_inclusive():
    data = docx_package(word_body(word_paragraph("12345") + word_paragraph("abc")))
    options = OfficeImportOptions(max_text_unit_chars=5)
    assert len(import_docx(data, progress=False, options=options).data) == 2
    longer = docx_package(word_body(word_paragraph("123456")))
    with pytest.raises(Exception, match="^DOCX text unit exceeds max_text_unit_chars$"):
        import_docx(longer, progress=False, options=options)


@pytest.mark.parametrize(
    ("names", "containers"),
    [
        (
            ("word/header1.xml", "word/header10.xml", "word/header2.xml", "word/footer1.xml"),
            ["body", "footer/1", "header/1", "header/10", "header/2"],
        ),
        (("word/header.xml", "word/footer3.xml"), ["body", "footer/3", "header/default"]),
    ],
)
def test_header_and_footer_order_and_containers(names, containers):
    parts = {name: word_body(word_paragraph("x")).replace("w:document", "w:hdr") for name in names}
    data = docx_package(word_body(word_paragraph("x")), **parts)
    units = import_docx(data, progress=False).data
    assert [unit.extensions["office.container"] for unit in units.values()] == containers
