"""A whole-sheet import reads its rows in batches handed to one worker: the first, read before
the worker starts, of 512 rows as a stream's, the later ones sized by the bytes of their cells,
so rows of a kilobyte go about a thousand to a batch (a mebibyte) and short rows many more. The
bar advances a batch at a time, so it shows each batch."""

import csv

import pytest

from pavix.importers import import_csv

MEBIBYTE = 1 << 20


def write_sheet(path, rows, text_bytes):
    with open(path, "w", encoding="utf-8", newline="") as handle:
        writer = csv.writer(handle)
        writer.writerow(["id", "en", "de"])
        for n in range(rows):
            writer.writerow([f"{n:06d}", "e" * text_bytes, "d" * text_bytes])
    return path


@pytest.mark.parametrize(
    ("rows", "text_bytes"),
    [(3000, 509), (20_000, 3)],
    ids=["kilobyte rows", "short rows"],
)
def test_a_batch_holds_about_a_mebibyte_of_cells(tmp_path, bars, rows, text_bytes):
    path = write_sheet(tmp_path / "sheet.csv", rows, text_bytes)
    document = import_csv(str(path))
    (bar,) = bars
    assert bar.n == len(document.data) == rows
    row_bytes = 6 + 2 * text_bytes
    first, *later = bar.updates
    assert first == 512 and later
    # A batch ends at the row that reaches a mebibyte, so each holds at most one row more.
    assert max(later) <= MEBIBYTE // row_bytes + 1
    assert max(later) >= min(rows - first, MEBIBYTE // row_bytes)
