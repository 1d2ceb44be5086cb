"""Fields of Word and PowerPoint paragraphs (page numbers, page counts, dates, slide numbers)
are inline codes of their unit: the README idiom writes each field whole where its code
stands, judged on the written XML by lxml and on the pages LibreOffice renders by pdftotext;
a translation that loses or repeats a field is refused, naming the file and the unit."""

from __future__ import annotations

import subprocess
import zipfile

import docx
import pptx
import pytest
from docx.oxml import OxmlElement
from docx.oxml.ns import qn
from libreoffice_pdf import render_pdf
from lxml import etree
from office_packages import docx_package, word_body
from office_worker_standin import standin_session
from pptx.util import Inches

import pavix
from pavix.office import OfficeReinsertionError

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
PAGES = 3
# Cached results no page shows: a rendering that prints them took the cache for text.
STALE = "9"


def _simple(paragraph, instruction: str, shown: str) -> None:
    field = OxmlElement("w:fldSimple")
    field.set(qn("w:instr"), f" {instruction} ")
    run = OxmlElement("w:r")
    text = OxmlElement("w:t")
    text.text = shown
    run.append(text)
    field.append(run)
    paragraph._p.append(field)


def _complex(paragraph, instruction: str, shown: str) -> None:
    def run(child):
        element = OxmlElement("w:r")
        element.append(child)
        paragraph._p.append(element)

    for kind, text in (("begin", None), (None, instruction), ("separate", None), (None, shown)):
        if kind:
            mark = OxmlElement("w:fldChar")
            mark.set(qn("w:fldCharType"), kind)
            run(mark)
        else:
            child = OxmlElement("w:instrText" if text == instruction else "w:t")
            child.set(qn("xml:space"), "preserve")
            child.text = f" {text} " if text == instruction else text
            run(child)
    mark = OxmlElement("w:fldChar")
    mark.set(qn("w:fldCharType"), "end")
    run(mark)


FIELD = {"simple": _simple, "complex": _complex}
SHOWN = {"PAGE": STALE, "NUMPAGES": STALE, "DATE": "12/15/26"}

# Where each paragraph stands and what it holds: text, or (kind, instruction) for a field.
DOCX_PARAGRAPHS = {
    "footer": ["Page ", ("simple", "PAGE"), " of ", ("complex", "NUMPAGES")],
    "header": [
        "Printed ",
        ("complex", "DATE"),
        ", page ",
        ("complex", "PAGE"),
        " of ",
        ("simple", "NUMPAGES"),
    ],
    "body": [
        "Today is ",
        ("simple", "DATE"),
        ", section ",
        ("complex", "PAGE"),
        " of ",
        ("simple", "NUMPAGES"),
        ", done ",
        ("complex", "DATE"),
        ".",
    ],
}


def _fill(paragraph, pieces) -> None:
    for piece in pieces:
        if isinstance(piece, str):
            paragraph.add_run(piece)
        else:
            kind, instruction = piece
            FIELD[kind](paragraph, instruction, SHOWN[instruction])


def _word_document(path) -> None:
    document = docx.Document()
    section = document.sections[0]
    _fill(section.footer.paragraphs[0], DOCX_PARAGRAPHS["footer"])
    _fill(section.header.paragraphs[0], DOCX_PARAGRAPHS["header"])
    for page in range(PAGES):
        _fill(document.add_paragraph(), DOCX_PARAGRAPHS["body"])
        if page < PAGES - 1:
            document.add_page_break()
    document.save(path)


def _slide_deck(path) -> None:
    deck = pptx.Presentation()
    for _ in range(PAGES):
        slide = deck.slides.add_slide(deck.slide_layouts[6])
        frame = slide.shapes.add_textbox(Inches(1), Inches(1), Inches(8), Inches(2)).text_frame
        for pieces in (["Slide ", "slidenum", " of the deck"], ["Shown ", "datetime1"]):
            paragraph = (
                frame.paragraphs[0] if not frame.paragraphs[0].runs else frame.add_paragraph()
            )
            for piece in pieces:
                if piece in ("slidenum", "datetime1"):
                    field = etree.SubElement(paragraph._p, f"{{{A}}}fld")
                    field.set("id", f"{{5C6C3A35-6F2E-4E3B-9F43-0A1B2C3D4E5{len(piece)}}}")
                    field.set("type", piece)
                    etree.SubElement(field, f"{{{A}}}t").text = (
                        STALE if piece == "slidenum" else "12/15/2026"
                    )
                else:
                    paragraph.add_run().text = piece
    deck.save(path)


# ---- the oracle: a paragraph as lxml reads it, each field as {instruction|shown result} ----


def _word_marked(paragraph) -> str:
    out, depth, instruction, shown = [], 0, [], []
    for element in paragraph.iter():
        if not isinstance(element.tag, str):
            continue
        name = etree.QName(element).localname
        inside_simple = any(
            etree.QName(up).localname == "fldSimple" for up in element.iterancestors()
        )
        if name == "fldSimple":
            result = "".join(t.text or "" for t in element.iter(f"{{{W}}}t"))
            out.append("{" + element.get(f"{{{W}}}instr").strip() + "|" + result + "}")
        elif inside_simple:
            continue
        elif name == "fldChar":
            kind = element.get(f"{{{W}}}fldCharType")
            if kind == "begin":
                depth += 1
            elif kind == "end":
                depth -= 1
                if depth == 0:
                    out.append("{" + "".join(instruction).strip() + "|" + "".join(shown) + "}")
                    instruction, shown = [], []
        elif name == "instrText":
            instruction.append(element.text or "")
        elif name == "t":
            (shown if depth else out).append(element.text or "")
        elif name == "tab" and not depth:
            out.append("\t")
    if depth:
        # A field that runs on into the next paragraph: its marks and its text so far.
        out.append("{" + "".join(instruction).strip() + "|" + "".join(shown))
    return "".join(out)


def _drawing_marked(paragraph) -> str:
    out = []
    for child in paragraph:
        name = etree.QName(child).localname
        if name == "fld":
            out.append("{" + child.get("type") + "|" + child.findtext(f"{{{A}}}t") + "}")
        elif name == "r":
            out.append(child.findtext(f"{{{A}}}t") or "")
        elif name == "br":
            out.append("\n")
    return "".join(out)


def _paragraphs(path, part_prefixes, tag, marked):
    """The marked text of every paragraph holding a field, by part, in document order."""
    found = {}
    with zipfile.ZipFile(path) as archive:
        for name in sorted(archive.namelist()):
            if name.startswith(part_prefixes) and name.endswith(".xml"):
                root = etree.fromstring(archive.read(name))
                texts = [marked(p) for p in root.iter(tag)]
                found[name] = [text for text in texts if "{" in text]
    return found


def _idiom(read, write, source, output):
    document = read(source, "en", "de")
    for unit in document.data.values():
        unit.target = "[de] " + unit.source
    write(document, output, source)
    return document


def test_word_fields_stand_where_their_codes_stand(tmp_path):
    source, output = tmp_path / "fields.docx", tmp_path / "fields.de.docx"
    _word_document(source)
    document = _idiom(pavix.parse.docx, pavix.parse.write.docx, source, output)
    # The translator sees a token per field, never its shown result.
    footer = next(u for k, u in document.data.items() if k.startswith("docx:footer/"))
    assert footer.source == "Page {PAVIX_P1} of {PAVIX_P2}"
    parts = ("word/document", "word/header", "word/footer")
    before = _paragraphs(source, parts, f"{{{W}}}p", _word_marked)
    after = _paragraphs(output, parts, f"{{{W}}}p", _word_marked)
    assert sum(len(texts) for texts in before.values()) == PAGES + 2
    assert after == {name: ["[de] " + text for text in texts] for name, texts in before.items()}


def test_slide_fields_stand_where_their_codes_stand(tmp_path):
    source, output = tmp_path / "fields.pptx", tmp_path / "fields.de.pptx"
    _slide_deck(source)
    document = _idiom(pavix.parse.pptx, pavix.parse.write.pptx, source, output)
    assert document.data["pptx:slide/2:p/0"].source == "Slide {PAVIX_P1} of the deck"
    before = _paragraphs(source, ("ppt/slides/",), f"{{{A}}}p", _drawing_marked)
    after = _paragraphs(output, ("ppt/slides/",), f"{{{A}}}p", _drawing_marked)
    assert before["ppt/slides/slide1.xml"] == [
        "Slide {slidenum|9} of the deck",
        "Shown {datetime1|12/15/2026}",
    ]
    assert after == {name: ["[de] " + text for text in texts] for name, texts in before.items()}


# ---- what LibreOffice renders ---------------------------------------------------------------


def _pages(tmp_path, document, name) -> list[list[str]]:
    """The non-empty lines of every page of `document` rendered as PDF by LibreOffice."""
    pdf = render_pdf(tmp_path, document, name)
    text = subprocess.run(
        ["pdftotext", "-enc", "UTF-8", str(pdf), "-"], check=True, capture_output=True, timeout=60
    ).stdout.decode()
    pages = [
        [line.strip() for line in page.splitlines() if line.strip()] for page in text.split("\f")
    ]
    return [page for page in pages if page]


@pytest.mark.slow
@pytest.mark.parametrize(
    ("suffix", "make", "read", "write", "numbered"),
    [
        ("docx", _word_document, pavix.parse.docx, pavix.parse.write.docx, "[de] Page {} of {}"),
        (
            "pptx",
            _slide_deck,
            pavix.parse.pptx,
            pavix.parse.write.pptx,
            "[de] Slide {} of the deck",
        ),
    ],
)
def test_rendered_pages_number_themselves(tmp_path, suffix, make, read, write, numbered):
    source, output = tmp_path / f"fields.{suffix}", tmp_path / f"fields.de.{suffix}"
    make(source)
    _idiom(read, write, source, output)
    original, translated = _pages(tmp_path, source, "en"), _pages(tmp_path, output, "de")
    assert len(translated) == PAGES
    for number, page in enumerate(translated, 1):
        assert numbered.format(number, PAGES) in page
    # Every line the source shows (dates included), behind the mark, in the same place.
    assert translated == [["[de] " + line for line in page] for page in original]


# ---- refusals ---------------------------------------------------------------------------------

FIRST = {"docx": "docx:footer/1:p/0", "pptx": "pptx:slide/1:p/0"}


@pytest.mark.parametrize("suffix", ["docx", "pptx"])
@pytest.mark.parametrize(
    "change",
    [
        lambda text: text.replace("{PAVIX_P1}", ""),
        lambda text: text.replace("{PAVIX_P1}", "{PAVIX_P1}{PAVIX_P1}"),
        lambda text: "Seite ohne Felder",
        lambda text: text.replace("{PAVIX_P1}", "{PAVIX_P9}"),
    ],
    ids=["dropped", "repeated", "plain-text", "unknown-token"],
)
def test_a_translation_that_misplaces_a_field_is_refused(tmp_path, suffix, change):
    source, output = tmp_path / f"fields.{suffix}", tmp_path / f"out.{suffix}"
    (_word_document if suffix == "docx" else _slide_deck)(source)
    output.write_bytes(b"the old output")
    document = getattr(pavix.parse, suffix)(source, "en", "de")
    unit = document.data[FIRST[suffix]]
    unit.target = change(unit.source)
    # A token the projection cannot resolve is its error; a translation left without any of
    # the paragraph's fields is the rewriter's. Either names the output nothing was written
    # to, the source and the unit, and is an office failure and a ValueError both.
    with pytest.raises(OfficeReinsertionError) as raised:
        getattr(pavix.parse.write, suffix)(document, output, source)
    assert isinstance(raised.value, ValueError)
    told = str(raised.value) + " ".join(getattr(raised.value, "__notes__", []))
    assert str(raised.value).startswith(f"nothing was written to {str(output)!r}: ")
    assert str(source) in told and FIRST[suffix] in told
    assert output.read_bytes() == b"the old output"


def _mark(kind: str) -> str:
    return f"<w:r><w:fldChar w:fldCharType='{kind}'/></w:r>"


def _instruction(text: str) -> str:
    return f"<w:r><w:instrText>{text}</w:instrText></w:r>"


def _run(text: str) -> str:
    return f"<w:r><w:t>{text}</w:t></w:r>"


PAGE_FOUR = "<w:fldSimple w:instr='PAGE'>" + _run("4") + "</w:fldSimple>"


@pytest.mark.parametrize(
    ("paragraph", "unit_source", "marked"),
    [
        pytest.param(
            _run("If ")
            + _mark("begin")
            + _instruction(" IF ")
            + _mark("begin")
            + _instruction(" PAGE ")
            + _mark("separate")
            + _run("1")
            + _mark("end")
            + _instruction(' = 1 "first" ')
            + _mark("separate")
            + _run("first")
            + _mark("end")
            + _run(" page"),
            "If {PAVIX_P1} page",
            '[de] If {IF  PAGE  = 1 "first"|1first} page',
            id="nested-field-is-one-code",
        ),
        pytest.param(
            "<w:hyperlink>" + _run("See ") + PAGE_FOUR + "</w:hyperlink>" + _run(" now"),
            "{PAVIX_P1}See {PAVIX_P2}{PAVIX_P3} now",
            "[de] See {PAGE|4} now",
            id="field-in-a-link",
        ),
        pytest.param(
            _mark("begin") + _instruction(" TOC ") + _mark("separate") + _run("Chapter one"),
            "Chapter one",
            "{TOC|[de] Chapter one",
            id="field-running-on-is-no-code",
        ),
        pytest.param(
            "<w:r><w:t>Page</w:t><w:tab/></w:r>" + PAGE_FOUR + "<w:r><w:tab/><w:t>end</w:t></w:r>",
            "Page\t{PAVIX_P1}\tend",
            "[de] Page\t{PAGE|4}\tend",
            id="tabs-beside-a-field",
        ),
    ],
)
def test_field_shapes(tmp_path, paragraph, unit_source, marked):
    source, output = tmp_path / "shape.docx", tmp_path / "shape.de.docx"
    source.write_bytes(docx_package(word_body(f"<w:p>{paragraph}</w:p>")))
    document = _idiom(pavix.parse.docx, pavix.parse.write.docx, source, output)
    assert document.data["docx:body:p/0"].source == unit_source
    root = etree.fromstring(_member(output, "word/document.xml"))
    assert [_word_marked(p) for p in root.iter(f"{{{W}}}p")] == [marked]


def _member(path, name) -> bytes:
    with zipfile.ZipFile(path) as archive:
        return archive.read(name)


@pytest.fixture
def standin(tmp_path, monkeypatch):
    yield from standin_session(tmp_path, monkeypatch)


def test_the_worker_road_refuses_fields_it_cannot_place(tmp_path, standin, monkeypatch):
    source, output = tmp_path / "fields.docx", tmp_path / "out.docx"
    _word_document(source)
    monkeypatch.setenv("PAVIX_OFFICE_BACKEND", "python")
    document = pavix.parse.docx(source, "en", "de")
    for unit in document.data.values():
        unit.target = "[de] " + unit.source
    monkeypatch.delenv("PAVIX_OFFICE_BACKEND")
    with pytest.raises(OfficeReinsertionError, match="cannot place") as raised:
        pavix.parse.write.docx(document, output, source)
    assert str(source) in str(raised.value) and "docx:body:p/0" in str(raised.value)
    assert not output.exists()
