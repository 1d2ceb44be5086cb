"""A cell that holds a formula but no stored result (a workbook openpyxl wrote, or one saved
without recalculation) is read as empty, and the reading says so: one warning of the package
logger naming the sheet and the cells. openpyxl, reading the same workbook, is the oracle of
which cells those are."""

import openpyxl
import pytest
import xlsxwriter

import pavix.parse
import pavix.stream


def _formula_book(path, formulas):
    """Sheet "Strings": a header, then rows of a source and a target; ``formulas`` of the
    targets are formulas, which openpyxl saves without a result."""
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Strings"
    sheet.append(["source", "de"])
    for number in range(12):
        target = f"=A{number + 2}" if number < formulas else f"T{number}"
        sheet.append([f"S{number}", target])
    book.save(path)


def _unread_cells(path):
    """The cells openpyxl reads a formula from but no value for."""
    formulas = openpyxl.load_workbook(path)["Strings"]
    values = openpyxl.load_workbook(path, data_only=True)["Strings"]
    return [
        cell.coordinate
        for row in formulas.iter_rows()
        for cell in row
        if cell.data_type == "f" and values[cell.coordinate].value is None
    ]


def _imported(path):
    return pavix.parse.xlsx(str(path), progress=False).data


def _streamed(path):
    return dict(pavix.stream.xlsx(str(path)).items)


@pytest.mark.parametrize("read", [_imported, _streamed])
@pytest.mark.parametrize(("formulas", "listed"), [(0, ""), (2, "B2, B3"), (11, None)])
def test_formula_cells_without_a_result_are_named(tmp_path, pavix_warnings, read, formulas, listed):
    path = tmp_path / "book.xlsx"
    _formula_book(path, formulas)
    unread = _unread_cells(path)
    assert len(unread) == formulas

    units = read(path)
    assert [unit.target for unit in units.values()][formulas:] == [
        f"T{n}" for n in range(formulas, 12)
    ]
    if not formulas:
        assert pavix_warnings() == []
        return
    # Ten cells are listed, and the count says how many there are.
    listed = listed or ", ".join(unread[:10]) + ", ..."
    assert pavix_warnings() == [
        f"XLSX sheet 'Strings': {formulas} cells hold a formula without a stored value (the "
        f"workbook was saved without its results) and were read as empty: {listed}"
    ]


def test_a_formula_with_its_stored_result_is_read_without_a_word(tmp_path, pavix_warnings):
    path = tmp_path / "book.xlsx"
    book = xlsxwriter.Workbook(str(path))
    sheet = book.add_worksheet("Strings")
    sheet.write_row(0, 0, ["source", "de"])
    sheet.write_row(1, 0, ["Hello"])
    sheet.write_formula(1, 1, '="Hal"&"lo"', None, "Hallo")
    book.close()
    assert [unit.target for unit in _imported(path).values()] == ["Hallo"]
    assert pavix_warnings() == []
