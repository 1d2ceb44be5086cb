"""Whole-file imports read their units in batches handed to one worker; the first batch, read and
projected before the worker starts, is kept short. A sheet's first batch holds 512 rows as a
stream's, its later ones are sized by the bytes of their cells, so rows of a kilobyte go about
64 to a batch (64 KiB) and short rows many more; JSON leaves go 512 to a batch. The bar
advances a batch at a time, so it shows each batch. The JSON and sheet imports read each later
batch on one worker and project it on another, so a unit failing its projection is met while
the batch after it is read already: what is raised, and the units built before it, are as if
the batches had come one by one."""

import csv
import json

import pytest

from pavix.importers import import_csv, import_json_i18n, stream_csv, stream_json_i18n

BATCH_BYTES = 64 * 1024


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
def test_a_later_batch_holds_about_64_kib_of_cells(tmp_path, bars, rows, text_bytes):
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


def test_json_leaves_go_512_to_a_batch(tmp_path, bars):
    path = tmp_path / "en.json"
    path.write_text(json.dumps({f"k{n}": f"text {n}" for n in range(10_000)}), encoding="utf-8")
    document = import_json_i18n(str(path))
    (bar,) = bars
    assert bar.updates == [512] * 19 + [10_000 - 19 * 512]
    assert len(document.data) == 10_000


# One more inline code than a unit may hold.
FAILING = "x" + "%s " * 4097
UNITS = 20_000


def json_with_failing_leaf(path, at):
    texts = {f"k{n}": FAILING if n == at else f"text %s {n}" for n in range(UNITS)}
    path.write_text(json.dumps(texts), encoding="utf-8")
    return path


def sheet_with_failing_row(path, at):
    with open(path, "w", encoding="utf-8", newline="") as handle:
        writer = csv.writer(handle)
        writer.writerow(["id", "en", "de"])
        for n in range(UNITS):
            writer.writerow([f"r{n}", FAILING if n == at else f"text %s {n}", ""])
    return path


def units_before_the_failure(path, imported, streamed, bars) -> int:
    """How many units the stream gives before it raises; the import raises the same error, its
    bar advanced by every unit built before the failure, and no further."""
    streamed_units = []
    with pytest.raises(ValueError) as from_stream:
        for item in streamed(path).items:
            streamed_units.append(item)
    with pytest.raises(ValueError) as from_import:
        imported(path)
    assert str(from_import.value) == str(from_stream.value)
    assert bars[-1].n == len(streamed_units)
    return len(streamed_units)


@pytest.mark.parametrize(
    ("made", "imported", "streamed", "name"),
    [
        (json_with_failing_leaf, import_json_i18n, stream_json_i18n, "en.json"),
        (sheet_with_failing_row, import_csv, stream_csv, "sheet.csv"),
    ],
    ids=["json", "csv"],
)
@pytest.mark.parametrize(
    "at", [100, 5_000, UNITS - 1], ids=["first batch", "a batch with more after", "last unit"]
)
def test_a_unit_failing_in_any_batch_is_raised_after_the_units_before_it(
    tmp_path, bars, made, imported, streamed, name, at
):
    path = str(made(tmp_path / name, at))
    assert units_before_the_failure(path, imported, streamed, bars) == at


def sheet_with_broken_bytes(path):
    sheet_with_failing_row(path, -1)
    with open(path, "ab") as handle:
        handle.write(b"broken,\xff\xfe text,\n")
    return path


# (A JSON file is read whole before its first unit, so it cannot fail in a later batch.)
def test_a_sheet_failing_in_a_later_batch_is_raised_after_the_rows_before_it(tmp_path, bars):
    path = str(sheet_with_broken_bytes(tmp_path / "sheet.csv"))
    assert units_before_the_failure(path, import_csv, stream_csv, bars) > 8192
