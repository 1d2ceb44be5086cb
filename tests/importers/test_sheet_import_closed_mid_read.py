"""The whole-sheet import holds its row reader from the first row on: a close() from another
thread while the import settles the layout by the header (interpreter code, between the
header and the data rows) is refused, and the import reads every row. Each case runs in a
child process judged by its exit status (see mid_call_close)."""

import csv

import openpyxl
import pytest
from mid_call_close import BORROWED, run_child

ROWS = [(f"u{n}", f"Source {n}", f"Ziel {n}") for n in range(600)]  # more than a batch

CHILD = """
import sys
from mid_call_close import close_while_inside, frame_local, pause
from pavix._formats._shared.sheet import SheetExtractor
from pavix.importers import import_csv, import_xlsx

settle = SheetExtractor._start

def paused_start(self, first, **options):
    pause()
    return settle(self, first, **options)

SheetExtractor._start = paused_start
path = sys.argv[1]
read = import_csv if path.endswith(".csv") else import_xlsx

def call():
    document = read(path, progress=False)
    return [[unit_id, unit.source, unit.target] for unit_id, unit in document.data.items()]

close_while_inside(lambda: frame_local("materialize", "reader"), call)
"""


def write_csv(path):
    with open(path, "w", newline="", encoding="utf-8") as handle:
        csv.writer(handle).writerows([("id", "source", "target"), *ROWS])


def write_xlsx(path):
    book = openpyxl.Workbook()
    sheet = book.active
    for row in [("id", "source", "target"), *ROWS]:
        sheet.append(row)
    book.save(path)


@pytest.mark.parametrize("write", [write_csv, write_xlsx], ids=["csv", "xlsx"])
def test_close_between_header_and_rows_is_refused(tmp_path, write):
    path = tmp_path / ("rows.en-de." + write.__name__.removeprefix("write_"))
    write(path)
    report = run_child(CHILD, str(path))
    assert report["close"] == BORROWED
    assert report["error"] is None
    assert report["result"] == [list(row) for row in ROWS]
