"""Writing translated Word documents: export_docx beside python-docx putting the same texts
into the same paragraphs.

In one run, each way in a fresh interpreter so that peak RSS belongs to that measurement, on
the generated DOCX of about 500 pages of bench/office_import.py (made there and reused):

- python-docx: load the document, set the text of every non-blank paragraph of the body,
  the tables and the headers and footers to its translation, save;
- export_docx: write the translations of an imported document (imported before the clock
  starts, as a user's translated document already exists) into a copy of the package
  (target: at least 5x python-docx).

Both sides import their library before the clock starts. The two alternate, the order reversed
every other round, three rounds; printed: the median and range of each, the ratio of the
medians and each one's peak RSS.
"""

import os
import pickle
import sys
import tempfile
import time
from pathlib import Path

from _measured_run import compare_children, print_measurement
from office_import import PAGES, docx_path

ROUNDS = 3


def translated(text):
    return text.upper()


def python_docx_paragraphs(document):
    paragraphs = list(document.paragraphs)
    for table in document.tables:
        for row in table.rows:
            for cell in row.cells:
                paragraphs += cell.paragraphs
    for section in document.sections:
        paragraphs += section.header.paragraphs + section.footer.paragraphs
    return paragraphs


def translated_document_path(path):
    """The imported document with every unit translated, pickled once for the pavix way."""
    from pavix.office import import_docx

    cache = Path(tempfile.gettempdir()) / f"pavix-bench-{PAGES}pages-translated.pickle"
    if not cache.exists():
        document = import_docx(str(path), "en", "de", progress=False)
        for unit in document.data.values():
            unit.target = translated(unit.source)
        cache.write_bytes(pickle.dumps(document))
    return cache


def measure(way, path):
    output = Path(tempfile.gettempdir()) / f"pavix-bench-export-{os.getpid()}.docx"
    try:
        if way == "python-docx":
            import docx

            start = time.perf_counter()
            document = docx.Document(str(path))
            units = 0
            for paragraph in python_docx_paragraphs(document):
                if paragraph.text.strip():
                    paragraph.text = translated(paragraph.text)
                    units += 1
            document.save(str(output))
        elif way == "pavix":
            from pavix.office import export_docx

            document = pickle.loads(translated_document_path(path).read_bytes())
            start = time.perf_counter()
            units = export_docx(document, output, source_docx=str(path)).units_written
        else:
            raise SystemExit(f"unknown way {way}")
        print_measurement(units, start)
    finally:
        output.unlink(missing_ok=True)


def main():
    document = docx_path()
    translated_document_path(document)
    compare_children(
        __file__,
        f"export_docx, {PAGES} pages",
        document,
        {"export_docx": "pavix"},
        {"python-docx": "python-docx"},
        ROUNDS,
        {"export_docx": ">= 5x"},
    )


if __name__ == "__main__":
    sys.path.insert(0, str(Path(__file__).parent))
    if len(sys.argv) == 3:
        measure(sys.argv[1], sys.argv[2])
    else:
        main()
