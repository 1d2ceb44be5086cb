"""Whole-file imports read their units in batches handed to one worker; the first batch, read
and projected before the worker starts, is kept short. A sheet's first batch holds 512 rows as
a stream's, its later ones are sized by the bytes of their cells, so rows of a kilobyte go
about 256 to a batch (256 KiB) and short rows many more; JSON leaves go 8192 to a batch after
the first 512. The bar advances a batch at a time, so it shows each batch."""

import csv
import json

import pytest

from pavix.importers import import_csv, import_json_i18n

BATCH_BYTES = 256 * 1024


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
def test_a_later_batch_holds_about_256_kib_of_cells(tmp_path, bars, rows, text_bytes):
    path = write_sheet(tmp_path / "sheet.csv", rows, text_bytes)
    document = import_csv(str(path))
    (bar,) = bars
    assert bar.n == len(document.data) == rows
    row_bytes = 6 + 2 * text_bytes
    first, *later = bar.updates
    assert first == 512 and later
    # A batch ends at the row that reaches its bytes, so each holds at most one row more.
    assert max(later) <= BATCH_BYTES // row_bytes + 1
    assert max(later) >= min(rows - first, BATCH_BYTES // row_bytes)


def test_json_leaves_go_8192_to_a_batch_after_a_short_first(tmp_path, bars):
    path = tmp_path / "en.json"
    path.write_text(json.dumps({f"k{n}": f"text {n}" for n in range(10_000)}), encoding="utf-8")
    document = import_json_i18n(str(path))
    (bar,) = bars
    assert bar.updates == [512, 8192, 10_000 - 512 - 8192]
    assert len(document.data) == 10_000
