"""Translating Word documents: the whole job with pavix beside the whole job with python-docx,
and the writing step of each on its own.

In one run, each way in a fresh interpreter so that peak RSS belongs to that measurement, on
the generated DOCX of about 500 pages of bench/office_import.py (made there and reused):

- python-docx, whole job: load the document, set the text of every non-blank paragraph of
  the body, the tables and the headers and footers to its translation, save;
- pavix, whole job: import_docx, set every unit's target, export_docx into a copy of the
  package;
- the writing step alone: python-docx's save, and pavix's export_docx, each of a document
  loaded and translated in the same interpreter before the clock starts.

Both sides import their library before the clock starts. The ways alternate, the order
reversed every other round, three rounds; printed: the whole jobs side by side, the writing
steps side by side (median and range of each, the ratio of the medians) and each way's peak
RSS.
"""

import os
import sys
import tempfile
from pathlib import Path

from _measured_run import (
    child_rounds,
    comparison_line_fastest,
    machine_load,
    peak_of,
    print_measurement,
    readable_scale,
    seconds_of,
    sized,
    started,
)
from office_import import PAGES, docx_path

ROUNDS = sized(3, 1)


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


def python_docx_translated(path):
    """The document loaded and every non-blank paragraph translated: the units set."""
    import docx

    document = docx.Document(str(path))
    units = 0
    for paragraph in python_docx_paragraphs(document):
        if paragraph.text.strip():
            paragraph.text = translated(paragraph.text)
            units += 1
    return document, units


def pavix_translated(path):
    from pavix.office import import_docx

    document = import_docx(str(path), "en", "de", progress=False)
    for unit in document.data.values():
        unit.target = translated(unit.source)
    return document


def measure(way, path):
    output = Path(tempfile.gettempdir()) / f"pavix-bench-export-{os.getpid()}.docx"
    try:
        if way.startswith("python-docx"):
            import docx  # noqa: F401

            start = started()
            document, units = python_docx_translated(path)
            if way == "python-docx-save":
                start = started()
            document.save(str(output))
        elif way.startswith("pavix"):
            from pavix.office import export_docx

            start = started()
            document = pavix_translated(path)
            if way == "pavix-write":
                start = started()
            units = export_docx(document, output, source_docx=str(path)).units_written
        else:
            raise SystemExit(f"unknown way {way}")
        print_measurement(units, start)
    finally:
        output.unlink(missing_ok=True)


PAIRS = (
    ("whole job", "pavix", "python-docx"),
    ("writing step", "pavix-write", "python-docx-save"),
)


def main():
    path = docx_path()
    ways = {way: (way, path) for _, *pair in PAIRS for way in pair}
    results = child_rounds(__file__, ways, ROUNDS)
    seconds = seconds_of(results)
    scale, unit = readable_scale(seconds)
    print(f"export_docx, {PAGES} pages ({ROUNDS} rounds; {machine_load()})", flush=True)
    for label, ours, peer in PAIRS:
        row = {ours: seconds[ours], peer: seconds[peer]}
        line = comparison_line_fastest(ours, row, ours, [peer], "", scale, unit)
        print(f"  {label}: {line}", flush=True)
    peaks = ", ".join(f"{name} {peak_of(runs):.0f}" for name, runs in results.items())
    print(f"  peak RSS MB: {peaks}", flush=True)


if __name__ == "__main__":
    sys.path.insert(0, str(Path(__file__).parent))
    if len(sys.argv) == 3:
        measure(sys.argv[1], sys.argv[2])
    else:
        main()
