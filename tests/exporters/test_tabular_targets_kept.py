"""A sheet read without a target locale is written back with its translations, judged by the
csv module and openpyxl."""

import csv

import openpyxl
import pytest

import pavix
from pavix.parse import write

ROWS = [("source", "target"), ("Hello", "Bonjour"), ("Bye", ""), ("a, b", "c\nd")]


def _write_sheet(kind, path):
    if kind == "csv":
        with open(path, "w", newline="", encoding="utf-8") as handle:
            csv.writer(handle).writerows(ROWS)
        return
    book = openpyxl.Workbook()
    for row in ROWS:
        book.active.append(row)
    book.save(path)


def _read_pairs(kind, path):
    if kind == "csv":
        with open(path, newline="", encoding="utf-8") as handle:
            rows = list(csv.DictReader(handle))
    else:
        book = openpyxl.load_workbook(path, read_only=True)
        try:
            values = list(book.worksheets[0].iter_rows(values_only=True))
        finally:
            book.close()
        rows = [dict(zip(values[0], row, strict=True)) for row in values[1:]]
    return [(row["source"], row["target"] or "") for row in rows]


@pytest.mark.parametrize("reader", ["csv", "xlsx"])
@pytest.mark.parametrize("writer", ["csv", "xlsx"])
def test_source_target_sheet_is_written_as_read(reader, writer, tmp_path):
    source = tmp_path / f"in.{reader}"
    _write_sheet(reader, source)
    document = getattr(pavix.parse, reader)(str(source))
    assert document.target_locale is None
    output = tmp_path / f"out.{writer}"
    getattr(write, writer)(document, str(output))
    assert _read_pairs(writer, output) == ROWS[1:]
    back = getattr(pavix.parse, writer)(str(output))
    assert [(u.source, u.target or "") for u in back.data.values()] == ROWS[1:]
