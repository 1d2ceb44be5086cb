"""Regeneration of pages and office packages, end to end: the original is read, every unit
is translated, the original is regenerated and read again by an outside reader."""

from __future__ import annotations

import docx
import pptx
import pytest
from lxml import html as lxml_html

from pavix.exporters import regen_docx, regen_html, regen_pptx
from pavix.importers import import_docx, import_html, import_pptx

TEXTS = ["First paragraph", "Second one", "Third and last"]


def make_html(path):
    body = "".join(f"<p>{text}</p>" for text in TEXTS)
    path.write_text(f"<!DOCTYPE html><html><head><title>t</title></head><body>{body}</body></html>")


def read_html(path):
    return [p.text_content() for p in lxml_html.parse(str(path)).getroot().iter("p")]


def make_docx(path):
    made = docx.Document()
    for text in TEXTS:
        made.add_paragraph(text)
    made.save(path)


def read_docx(path):
    return [p.text for p in docx.Document(path).paragraphs if p.text.strip()]


def make_pptx(path):
    made = pptx.Presentation()
    slide = made.slides.add_slide(made.slide_layouts[5])
    box = slide.shapes.add_textbox(0, 0, 100, 100).text_frame
    box.text = TEXTS[0]
    for text in TEXTS[1:]:
        box.add_paragraph().text = text
    made.save(path)


def read_pptx(path):
    return [
        paragraph.text
        for slide in pptx.Presentation(path).slides
        for shape in slide.shapes
        if shape.has_text_frame
        for paragraph in shape.text_frame.paragraphs
        if paragraph.text.strip()
    ]


@pytest.mark.parametrize(
    "suffix, make, read, importer, regen",
    [
        (".html", make_html, read_html, import_html, regen_html),
        (".docx", make_docx, read_docx, import_docx, regen_docx),
        (".pptx", make_pptx, read_pptx, import_pptx, regen_pptx),
    ],
)
def test_regenerated_original_holds_every_translation(
    tmp_path, suffix, make, read, importer, regen
):
    original = tmp_path / f"original{suffix}"
    make(original)
    document = importer(str(original), "en", "de", progress=False)
    for unit in document.data.values():
        unit.target = unit.source.upper()
    output = tmp_path / f"translated{suffix}"
    regen(document, str(original), str(output))
    assert read(output) == [text.upper() for text in TEXTS]
    assert read(original) == TEXTS
