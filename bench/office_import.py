"""Reading Word documents and PowerPoint decks: import_docx and import_pptx beside
python-docx and python-pptx collecting the same paragraph texts.

In one run, each way in a fresh interpreter so that peak RSS belongs to that measurement:

- a generated DOCX of about 500 pages (body paragraphs, tables every few pages, a header and
  a footer): python-docx collecting the texts of the body, table and header/footer
  paragraphs; import_docx (target: at least 5x python-docx);
- a generated PPTX of 300 slides (title, five bullets, a table and speaker notes on each):
  python-pptx collecting the texts of every text frame, table cell and notes page;
  import_pptx (target: at least 5x python-pptx).

Both sides import their library before the clock starts. The two ways of a row alternate, the
order reversed every other round, three rounds; printed: the median and range of each, the
ratio of the medians and each one's peak RSS. Generated files go to the system
temporary directory and are reused by later runs.
"""

import os
import random
import sys
import tempfile
from pathlib import Path

from _measured_run import compare_children, ensure_generated, print_measurement, sized, started

PAGES = sized(int(os.environ.get("PAVIX_BENCH_DOCX_PAGES", "500")), 5)
SLIDES = sized(int(os.environ.get("PAVIX_BENCH_PPTX_SLIDES", "300")), 3)
ROUNDS = sized(3, 1)
PARAGRAPHS_PER_PAGE = 8
WORDS = (
    "open save file edit the a new copy settings account user profile password reset "
    "download upload share folder message inbox search results cannot be empty invalid "
    "please try again later welcome back your changes have been saved"
).split()


def sentence(rng, low=6, high=30):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(low, high))).capitalize() + "."


def generate_docx(path, pages):
    import docx

    rng = random.Random(41)
    document = docx.Document()
    section = document.sections[0]
    section.header.paragraphs[0].text = "Quarterly report"
    section.footer.paragraphs[0].text = "Confidential"
    for page in range(pages):
        document.add_heading(sentence(rng, 2, 6), level=2)
        for _ in range(PARAGRAPHS_PER_PAGE):
            paragraph = document.add_paragraph(sentence(rng))
            paragraph.add_run(" " + sentence(rng, 2, 8)).bold = True
        if page % 5 == 0:
            table = document.add_table(rows=3, cols=3)
            for row in table.rows:
                for cell in row.cells:
                    cell.text = sentence(rng, 1, 4)
        document.add_page_break()
    partial = path.with_name(path.stem + ".partial.docx")
    document.save(partial)
    partial.rename(path)


def generate_pptx(path, slides):
    import pptx
    from pptx.util import Inches

    rng = random.Random(43)
    deck = pptx.Presentation()
    for _ in range(slides):
        slide = deck.slides.add_slide(deck.slide_layouts[1])
        slide.shapes.title.text = sentence(rng, 2, 6)
        frame = slide.placeholders[1].text_frame
        frame.text = sentence(rng, 4, 12)
        for _ in range(4):
            frame.add_paragraph().text = sentence(rng, 4, 12)
        table = slide.shapes.add_table(2, 3, Inches(1), Inches(5), Inches(6), Inches(1)).table
        for row in table.rows:
            for cell in row.cells:
                cell.text = sentence(rng, 1, 3)
        slide.notes_slide.notes_text_frame.text = sentence(rng)
    partial = path.with_name(path.stem + ".partial.pptx")
    deck.save(partial)
    partial.rename(path)


def docx_path():
    path = Path(tempfile.gettempdir()) / f"pavix-bench-{PAGES}pages.docx"
    return ensure_generated(path, generate_docx, PAGES)


def pptx_path():
    path = Path(tempfile.gettempdir()) / f"pavix-bench-{SLIDES}slides.pptx"
    return ensure_generated(path, generate_pptx, SLIDES)


def python_docx_texts(path):
    """What a user writes without pavix: every non-blank paragraph text python-docx shows."""
    import docx

    document = docx.Document(str(path))
    paragraphs = list(document.paragraphs)
    for table in document.tables:
        for row in table.rows:
            for cell in row.cells:
                paragraphs += cell.paragraphs
    for section in document.sections:
        paragraphs += section.header.paragraphs + section.footer.paragraphs
    return [text for text in (p.text for p in paragraphs) if text.strip()]


def python_pptx_texts(path):
    """The same for a deck: text frames, table cells and notes of every slide."""
    import pptx

    texts = []
    for slide in pptx.Presentation(str(path)).slides:
        shapes = list(slide.shapes)
        if slide.has_notes_slide:
            shapes += list(slide.notes_slide.shapes)
        for shape in shapes:
            if shape.has_text_frame:
                texts += [p.text for p in shape.text_frame.paragraphs]
            if getattr(shape, "has_table", False) and shape.has_table:
                for row in shape.table.rows:
                    for cell in row.cells:
                        texts += [p.text for p in cell.text_frame.paragraphs]
    return [text for text in texts if text.strip()]


def measure(way, path):
    # Both sides import their library before the clock starts: the figure is the reading.
    if way.startswith("docx-"):
        import docx  # noqa: F401

        from pavix.office import import_docx
    else:
        import pptx  # noqa: F401

        from pavix.office import import_pptx
    start = started()
    if way == "docx-python-docx":
        units = len(python_docx_texts(path))
    elif way == "docx-pavix":
        units = len(import_docx(str(path), progress=False).data)
    elif way == "pptx-python-pptx":
        units = len(python_pptx_texts(path))
    elif way == "pptx-pavix":
        units = len(import_pptx(str(path), progress=False).data)
    else:
        raise SystemExit(f"unknown way {way}")
    print_measurement(units, start)


def main():
    compare_children(
        __file__,
        f"import_docx, {PAGES} pages",
        docx_path(),
        {"import_docx": "docx-pavix"},
        {"python-docx": "docx-python-docx"},
        ROUNDS,
        {"import_docx": ">= 5x"},
    )
    compare_children(
        __file__,
        f"import_pptx, {SLIDES} slides",
        pptx_path(),
        {"import_pptx": "pptx-pavix"},
        {"python-pptx": "pptx-python-pptx"},
        ROUNDS,
        {"import_pptx": ">= 5x"},
    )


if __name__ == "__main__":
    if len(sys.argv) == 3:
        measure(sys.argv[1], sys.argv[2])
    else:
        main()
