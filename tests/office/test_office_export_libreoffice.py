"""Translated packages opened by LibreOffice headless: a Word document converted to plain text
and a deck converted to a flat ODF presentation show every corpus translation put in."""

from __future__ import annotations

import docx
import pptx
import pytest
from lxml import etree
from pptx.util import Inches
from test_libreoffice_documents import _convert, corpus_strings  # noqa: F401 - a fixture

from pavix.office import export_docx, export_pptx, import_docx, import_pptx

pytestmark = pytest.mark.slow

TEXT_NS = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"


def _translate(document, strings):
    assert len(document.data) <= len(strings)
    for unit, text in zip(document.data.values(), strings, strict=False):
        unit.target = text


def test_writer_opens_the_translated_document(tmp_path, corpus_strings):  # noqa: F811
    source = docx.Document()
    source.sections[0].header.paragraphs[0].text = "Header"
    for n in range(12):
        paragraph = source.add_paragraph(f"Paragraph {n} with ")
        paragraph.add_run("bold").bold = True
    table = source.add_table(rows=2, cols=2)
    for n, cell in enumerate(c for row in table.rows for c in row.cells):
        cell.text = f"Cell {n}"
    source.save(tmp_path / "source.docx")

    document = import_docx(tmp_path / "source.docx", "en", progress=False)
    _translate(document, corpus_strings)
    export_docx(document, tmp_path / "translated.docx")

    text = _convert(tmp_path, tmp_path / "translated.docx", "txt:Text (encoded):UTF8")
    lines = {line.strip() for line in text.decode("utf-8-sig").splitlines()}
    # The header is not part of the text conversion.
    body = [
        u.target
        for u in document.data.values()
        if u.extensions["office.part"].endswith("document.xml")
    ]
    assert [t for t in body if t not in lines] == []
    assert not any("Paragraph" in line or "Cell" in line for line in lines)


def test_impress_opens_the_translated_deck(tmp_path, corpus_strings):  # noqa: F811
    deck = pptx.Presentation()
    for n in range(3):
        slide = deck.slides.add_slide(deck.slide_layouts[1])
        slide.shapes.title.text = f"Title {n}"
        frame = slide.placeholders[1].text_frame
        frame.text = f"First point {n}"
        frame.add_paragraph().text = f"Second point {n}"
        table = slide.shapes.add_table(1, 2, Inches(1), Inches(5), Inches(6), Inches(1)).table
        table.cell(0, 0).text = f"Left {n}"
        table.cell(0, 1).text = f"Right {n}"
        slide.notes_slide.notes_text_frame.text = f"Notes {n}"
    deck.save(tmp_path / "source.pptx")

    document = import_pptx(tmp_path / "source.pptx", "en", progress=False)
    slide_units = {
        unit_id: unit
        for unit_id, unit in document.data.items()
        if unit.extensions["office.area"] in ("slides", "speaker_notes")
    }
    for unit, text in zip(slide_units.values(), corpus_strings, strict=False):
        unit.target = text
    export_pptx(document, tmp_path / "translated.pptx")

    flat = _convert(tmp_path, tmp_path / "translated.pptx", "fodp")
    root = etree.fromstring(flat)
    shown = {"".join(p.itertext()).strip() for p in root.iter(f"{{{TEXT_NS}}}p")}
    wanted = [unit.target for unit in slide_units.values()]
    assert [t for t in wanted if t not in shown] == []
    assert not shown & {unit.source for unit in slide_units.values()}
