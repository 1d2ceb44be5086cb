"""A translator's state survives the review sheet. A catalogue goes to a CAT tool as XLIFF and
comes back with target states that say a translation is still to be made, reviewed or
adapted; the review sheet made of it (written, or regenerated from the sheet made before the
tool's work) says so in its status column, as openpyxl and the csv module read the cell, and
every catalogue made from the sheet read back marks those entries fuzzy, as
translate-toolkit's xliff2po reads the XLIFF file, so msgfmt compiles none of them."""

from __future__ import annotations

import csv

import openpyxl
import polib
import pytest
from lxml import etree
from unfinished_states import (
    PLURAL,
    ROWS,
    UNFINISHED,
    XLIFF,
    catalogue,
    compiled,
    judged_rows,
    msgid,
    toolkit_fuzzy,
    translated_by_a_cat_tool,
)

import pavix
from pavix.data.structure import BaseStructure, Data, TranslationStatus


def status_cells(path) -> dict[str, str]:
    """The status cell of each row by its source, as openpyxl or the csv module reads it."""
    if path.suffix == ".xlsx":
        workbook = openpyxl.load_workbook(path, read_only=True)
        try:
            rows = [
                ["" if cell is None else str(cell) for cell in row]
                for row in workbook.worksheets[0].iter_rows(values_only=True)
            ]
        finally:
            workbook.close()
    else:
        with open(path, newline="", encoding="utf-8") as file:
            rows = list(csv.reader(file))
    header = rows[0]
    source, status = header.index("source"), header.index("status")
    return {row[source]: row[status] for row in rows[1:]}


def written(fmt, xliff, plain, sheet) -> None:
    getattr(pavix.parse.write, fmt)(pavix.parse.xliff(str(xliff)), str(sheet))


def regenerated(fmt, xliff, plain, sheet) -> None:
    """The review sheet made before the tool's work, regenerated from what the tool sent."""
    before = sheet.with_name(f"before.{fmt}")
    getattr(pavix.parse.write, fmt)(pavix.parse.xliff(str(plain)), str(before))
    assert set(status_cells(before).values()) <= {"translated", "new"}
    getattr(pavix.parse.write.regen, fmt)(pavix.parse.xliff(str(xliff)), str(before), str(sheet))


SHEET_ROADS = {"written": written, "regenerated": regenerated}


@pytest.fixture
def files(tmp_path):
    original, xliff, plain = (tmp_path / name for name in ("m.po", "m.xlf", "plain.xlf"))
    catalogue(original)
    translated_by_a_cat_tool(original, xliff)
    pavix.parse.write.xliff(pavix.parse.po(str(original)), str(plain))
    return original, xliff, plain


@pytest.mark.parametrize("catalogue_road", ["write.po", "stream"])
@pytest.mark.parametrize("sheet_road", SHEET_ROADS)
@pytest.mark.parametrize("fmt", ["xlsx", "csv"])
def test_a_sheet_keeps_a_translation_unfinished_for_every_catalogue(
    tmp_path, files, fmt, sheet_road, catalogue_road
):
    _, xliff, plain = files
    sheet = tmp_path / f"review.{fmt}"
    SHEET_ROADS[sheet_road](fmt, xliff, plain, sheet)
    cells = status_cells(sheet)
    output = tmp_path / "from-sheet.po"
    if catalogue_road == "write.po":
        pavix.parse.write.po(getattr(pavix.parse, fmt)(str(sheet)), str(output))
    else:
        pavix.parse.write.po(getattr(pavix.stream, fmt)(str(sheet)), str(output))

    entries = judged_rows(output, xliff, tmp_path / "from-sheet.mo")
    for number, (_, _, translation, fuzzy, _) in enumerate(ROWS):
        # The cell names a state of XLIFF's that says the translation is not done.
        assert (cells[msgid(number)] in UNFINISHED) is (fuzzy or not translation), number
    # A sheet holds no plural message: each form is a message of its own, unfinished too.
    one, many, _ = PLURAL
    assert toolkit_fuzzy(xliff)[one]
    assert [entries[one].fuzzy, entries[many].fuzzy] == [True, True]
    assert [cells[one], cells[many]] == ["needs-review-translation"] * 2


def keyed_by_msgid(xliff, output) -> None:
    """The tool's XLIFF with each unit keyed by its msgid and no gettext contexts, as a tool
    of its own writes one: the sheet's ids are then the catalogue's msgids."""
    tree = etree.parse(str(xliff))
    for group in list(tree.iter(f"{{{XLIFF}}}group")):
        group.getparent().remove(group)
    for unit in tree.iter(f"{{{XLIFF}}}trans-unit"):
        unit.set("id", unit.find(f"{{{XLIFF}}}source").text)
        for contexts in unit.findall(f"{{{XLIFF}}}context-group"):
            unit.remove(contexts)
    tree.write(str(output), xml_declaration=True, encoding="UTF-8")


@pytest.mark.parametrize("fmt", ["xlsx", "csv"])
def test_the_catalogue_regenerated_from_the_sheet_marks_them_fuzzy(tmp_path, files, fmt):
    original, xliff, _ = files
    tool = tmp_path / "tool.xlf"
    keyed_by_msgid(xliff, tool)
    sheet = tmp_path / f"review.{fmt}"
    getattr(pavix.parse.write, fmt)(pavix.parse.xliff(str(tool)), str(sheet))
    output = tmp_path / "regenerated.po"
    pavix.parse.write.regen.po(getattr(pavix.parse, fmt)(str(sheet)), str(original), str(output))

    # A cleared target cell keeps the catalogue's translation (none for that row).
    entries = judged_rows(output, tool, tmp_path / "regenerated.mo")
    # The catalogue's own flags stay: its plural message is untouched.
    one, *_ = PLURAL
    assert entries[one].flags == ["c-format"]


@pytest.mark.parametrize("status", [TranslationStatus.DRAFT, TranslationStatus.REJECTED])
def test_a_draft_or_rejected_translation_is_not_done_on_any_road(tmp_path, status):
    """Written, regenerated from the catalogue, or put into the review sheet by its
    regeneration and read back: msgfmt compiles none of them."""
    original, sheet = tmp_path / "m.po", tmp_path / "review.csv"
    catalogue_of_one = polib.POFile()
    catalogue_of_one.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "de"}
    catalogue_of_one.append(polib.POEntry(msgid="Open", msgstr=""))
    catalogue_of_one.save(str(original))
    pavix.parse.write.csv(pavix.parse.po(str(original)), str(sheet))
    document = BaseStructure("en", "de", {"Open": Data("Open", "Öffnen", status=status)})
    written, regenerated = tmp_path / "written.po", tmp_path / "regenerated.po"
    pavix.parse.write.po(document, str(written))
    pavix.parse.write.regen.po(document, str(original), str(regenerated))
    pavix.parse.write.regen.csv(document, str(sheet), str(tmp_path / "again.csv"))
    assert status_cells(tmp_path / "again.csv") == {"Open": status.value}
    from_sheet = tmp_path / "from-sheet.po"
    pavix.parse.write.po(pavix.parse.csv(str(tmp_path / "again.csv")), str(from_sheet))
    for output in (written, regenerated, from_sheet):
        (entry,) = polib.pofile(str(output))
        assert (entry.msgstr, entry.fuzzy) == ("Öffnen", True), output.name
        assert compiled(output, tmp_path / "m.mo").gettext("Open") == "Open", output.name
