"""A sheet with no target column for the run: regeneration of a document holding a
translation fails before any output exists, naming the file and the unit; a document without
translations still gives the sheet back."""

import csv

import openpyxl
import pytest

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import StreamingStructure


def _csv_sheet(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as stream:
        csv.writer(stream).writerows(rows)


def _xlsx_sheet(path, rows):
    book = openpyxl.Workbook()
    for row in rows:
        book.active.append(row)
    book.save(path)


def _csv_cells(path):
    with open(path, encoding="utf-8-sig", newline="") as stream:
        return list(csv.reader(stream))


def _xlsx_cells(path):
    sheet = openpyxl.load_workbook(path).active
    return [[cell if cell is not None else "" for cell in row] for row in sheet.values]


FORMATS = {
    "csv": (_csv_sheet, pavix.parse.csv, regen.csv, _csv_cells),
    "xlsx": (_xlsx_sheet, pavix.parse.xlsx, regen.xlsx, _xlsx_cells),
}


def _streaming(document):
    return StreamingStructure(
        document.source_locale, document.target_locale, iter(list(document.data.items()))
    )


@pytest.mark.parametrize("fmt", FORMATS)
@pytest.mark.parametrize(
    "rows, options",
    [
        ([["Hello"], ["World"]], {}),  # source column only
        ([["en", "de"], ["Hello", ""], ["World", ""]], {"target_locale": "ja"}),
    ],
)
@pytest.mark.parametrize("streaming", [False, True])
def test_translation_without_a_target_column_raises(tmp_path, fmt, rows, options, streaming):
    make, read, regenerate, cells = FORMATS[fmt]
    original = tmp_path / f"in.{fmt}"
    make(original, rows)
    document = read(str(original), progress=False)
    second = list(document.data)[1]
    document.data[second].target = "Welt"
    output = tmp_path / f"out.{fmt}"

    # Untranslated units leave the sheet as it was.
    untranslated = read(str(original), progress=False)
    regenerate(untranslated, original, output, **options)
    assert cells(output) == cells(original)
    output.unlink()

    if streaming:
        document = _streaming(document)
    with pytest.raises(ValueError, match="no target column") as raised:
        regenerate(document, original, output, **options)
    assert str(original) in str(raised.value)
    assert repr(second) in str(raised.value)
    assert not output.exists()
