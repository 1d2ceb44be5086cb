"""A regeneration that places none of the document's translations while the original has keys
the document never met says so at WARNING, naming both counts: a reviewer's edits read the
wrong way (a CSV saved with semicolons, read as one column; a workbook with a sheet added in
front, read from that sheet) are not lost without a word. Read as the README says, the same
review is placed, and the tally stays at INFO. Judged by the caller's logging and polib."""

import csv
import logging

import openpyxl
import polib
import pytest

import pavix
from pavix.parse import write

MESSAGES = [("Open", "Öffnen"), ("Close", "Schließen"), ("Save", "Speichern")]
REVIEWED = "[geprüft] "


@pytest.fixture
def review(tmp_path):
    """A catalogue and its review: a CSV and a workbook written from it, each target edited
    by the reviewer."""
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "de"}
    for source, target in MESSAGES:
        catalogue.append(polib.POEntry(msgid=source, msgstr=target))
    original = tmp_path / "messages.po"
    catalogue.save(str(original))
    document = pavix.parse.po(str(original), "en", "de", progress=False)
    sheet = tmp_path / "review.csv"
    write.csv(document, str(sheet))
    with open(sheet, newline="", encoding="utf-8") as file:
        rows = list(csv.reader(file))
    target = rows[0].index("target")
    for row in rows[1:]:
        row[target] = REVIEWED + row[target]
    with open(sheet, "w", newline="", encoding="utf-8") as file:
        csv.writer(file).writerows(rows)
    book = openpyxl.Workbook()
    for row in rows:
        book.active.append(row)
    book.save(tmp_path / "review.xlsx")
    return tmp_path, original


def _semicolons(folder):
    """The review as a spreadsheet in a German or French locale saves it."""
    with open(folder / "review.csv", newline="", encoding="utf-8") as file:
        rows = list(csv.reader(file))
    path = folder / "review-semicolons.csv"
    with open(path, "w", newline="", encoding="utf-8") as file:
        csv.writer(file, delimiter=";").writerows(rows)
    return path


def _commas_again(path):
    """The README's way with a semicolon CSV: rewritten with commas by Python's csv module."""
    with open(path, newline="", encoding="utf-8") as file:
        rows = list(csv.reader(file, delimiter=";"))
    converted = path.with_name("review-commas.csv")
    with open(converted, "w", newline="", encoding="utf-8") as file:
        csv.writer(file).writerows(rows)
    return converted


def _sheet_in_front(folder):
    book = openpyxl.load_workbook(folder / "review.xlsx")
    book.create_sheet("Notes", 0)
    path = folder / "review-with-notes.xlsx"
    book.save(path)
    return path


# How the review is read: (the review file, its reading), whether the reviewer's edits reach
# the regenerated catalogue.
READS = {
    "comma CSV": (lambda folder: folder / "review.csv", pavix.parse.csv, True),
    "semicolon CSV": (_semicolons, pavix.parse.csv, False),
    "semicolon CSV, rewritten with commas": (
        lambda folder: _commas_again(_semicolons(folder)),
        pavix.parse.csv,
        True,
    ),
    "workbook": (lambda folder: folder / "review.xlsx", pavix.parse.xlsx, True),
    "sheet added in front": (_sheet_in_front, pavix.parse.xlsx, False),
    "sheet added in front, chosen by name": (
        _sheet_in_front,
        lambda path, **kw: pavix.parse.xlsx(path, sheet_name="Sheet", **kw),
        True,
    ),
}


@pytest.fixture
def regeneration_log(monkeypatch):
    """What the caller's own handler on the package logger receives, the logger set to INFO
    by the caller (pavix sets it to no level of its own)."""
    records = []
    handler = logging.Handler()
    handler.emit = records.append
    logger = logging.getLogger("pavix")
    monkeypatch.setattr(logger, "handlers", [handler])
    level = logger.level
    logger.setLevel(logging.INFO)
    yield records
    logger.setLevel(level)


@pytest.mark.parametrize("read", list(READS))
def test_a_regeneration_that_places_nothing_warns_with_both_counts(review, regeneration_log, read):
    folder, original = review
    make, parse, placed = READS[read]
    document = parse(str(make(folder)), progress=False)
    output = folder / "out.po"
    write.regen.po(document, str(original), str(output))
    targets = {entry.msgid: entry.msgstr for entry in polib.pofile(str(output))}
    expected = {source: (REVIEWED if placed else "") + target for source, target in MESSAGES}
    assert targets == expected
    warnings = [r for r in regeneration_log if r.levelno >= logging.WARNING]
    tallies = [r.getMessage() for r in regeneration_log if r.levelno == logging.INFO]
    if placed:
        assert warnings == []
        assert tallies == ["PO regeneration: 3 units applied, 0 keys never met"]
    else:
        assert [r.levelno for r in warnings] == [logging.WARNING]
        message = warnings[0].getMessage()
        assert "0 units applied, 3 keys never met" in message
        assert repr(str(original)) in message
        assert tallies == []
