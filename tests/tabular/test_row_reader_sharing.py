"""A sheet's row reader while an import reads it without the interpreter lock (the whole-sheet
import on a worker thread, a stream a batch at a time): interpreter code that reaches the
reader meanwhile (a progress bar's update, another thread) gets a clean error, and the import
gives every row of the sheet or fails cleanly; nothing reads or frees what the worker uses."""

import csv
import threading

import openpyxl
import pytest

from pavix._formats.csv.reader import CsvExtractor
from pavix._formats.xlsx.reader import XlsxExtractor
from pavix._reading import options as _options
from pavix.importers import import_csv, import_xlsx, stream_csv, stream_xlsx

ROWS = 3000  # a first native batch of 512 rows, then one more at least
HEADER = ("id", "source", "target")
EXPECTED = [(f"u{i}", f"source {i}", f"target {i}") for i in range(ROWS)]
FORMATS = {
    "csv": (CsvExtractor, import_csv, stream_csv),
    "xlsx": (XlsxExtractor, import_xlsx, stream_xlsx),
}


@pytest.fixture(scope="module")
def sheets(tmp_path_factory):
    folder = tmp_path_factory.mktemp("sheets")
    paths = {"csv": folder / "rows.en-de.csv", "xlsx": folder / "rows.en-de.xlsx"}
    with open(paths["csv"], "w", newline="", encoding="utf-8") as out:
        csv.writer(out).writerows([HEADER, *EXPECTED])
    book = openpyxl.Workbook(write_only=True)
    sheet = book.create_sheet()
    for row in [HEADER, *EXPECTED]:
        sheet.append(row)
    book.save(paths["xlsx"])
    return paths


@pytest.fixture
def readers(monkeypatch):
    """Every row reader the sheet extractors open, as they open it."""
    opened = []
    for extractor in (CsvExtractor, XlsxExtractor):
        original = extractor._row_reader

        def keeping(self, original=original):
            reader = original(self)
            opened.append(reader)
            return reader

        monkeypatch.setattr(extractor, "_row_reader", keeping)
    return opened


ACTIONS = {
    "next_row": lambda reader: reader.next_row(),
    "close": lambda reader: reader.close(),
}


def rows_of(units):
    return [(unit_id, unit.source, unit.target) for unit_id, unit in units]


class TouchingBar:
    """A progress bar whose every update first runs ``touch`` on the reader being read."""

    def __init__(self, readers, touch):
        self.readers = readers
        self.touch = touch
        self.refusals = []
        self.updates = 0
        self.started = threading.Event()

    def update(self, count):
        self.updates += 1
        self.started.set()
        try:
            self.touch(self.readers[-1])
        except RuntimeError as error:
            self.refusals.append(str(error))

    def close(self):
        pass


@pytest.mark.parametrize("action", ACTIONS)
@pytest.mark.parametrize("fmt", FORMATS)
def test_progress_bar_touching_the_reader_is_refused(sheets, readers, monkeypatch, fmt, action):
    bar = TouchingBar(readers, ACTIONS[action])
    monkeypatch.setattr(_options, "_progress_bar", lambda desc: bar)
    document = FORMATS[fmt][1](str(sheets[fmt]), progress=True)
    assert rows_of(document.data.items()) == EXPECTED
    assert bar.updates >= 2
    assert bar.refusals == ["Already borrowed"] * bar.updates


def touch_until(done, reader, touch, outcomes):
    while not done.is_set():
        try:
            touch(reader)
            outcomes.add("done")
        except RuntimeError as error:
            outcomes.add(str(error))
        except ValueError as error:  # a read after the reader was closed
            outcomes.add(str(error))


@pytest.mark.parametrize("road", ["import", "stream"])
@pytest.mark.parametrize("action", ACTIONS)
@pytest.mark.parametrize("fmt", FORMATS)
def test_second_thread_touching_the_reader(sheets, readers, monkeypatch, fmt, action, road):
    """The other thread starts once the first batch is in (the bar's first update, or the
    stream's first unit) and touches the reader until the read has ended."""
    started = threading.Event()
    done = threading.Event()
    outcomes = set()

    class StartingBar(TouchingBar):
        def update(self, count):
            started.set()

    monkeypatch.setattr(_options, "_progress_bar", lambda desc: StartingBar(readers, None))
    _, import_sheet, stream_sheet = FORMATS[fmt]

    def read():
        if road == "import":
            return rows_of(import_sheet(str(sheets[fmt]), progress=True).data.items())
        rows = []
        for unit_id, unit in stream_sheet(str(sheets[fmt])).items:
            started.set()
            rows.append((unit_id, unit.source, unit.target))
        return rows

    def toucher():
        started.wait()
        touch_until(done, readers[-1], ACTIONS[action], outcomes)

    other = threading.Thread(target=toucher)
    other.start()
    try:
        got = read()
    except (RuntimeError, ValueError) as error:
        got = error
    finally:
        started.set()
        done.set()
        other.join()
    if road == "import":
        assert got == EXPECTED  # the import holds the reader from its first batch to its end
    elif action == "close":
        # A stream takes the reader a batch at a time: closed in between, it fails instead
        # of ending early as if the sheet ended there.
        assert got == EXPECTED or "closed row reader" in str(got), got
    # (Rows another thread takes between a stream's batches are that thread's.)
    assert outcomes <= {
        "done",
        "Already borrowed",
        "I/O operation on a closed row reader",
    }


@pytest.mark.parametrize("fmt", FORMATS)
def test_the_import_closes_the_reader_before_letting_go_of_it(sheets, readers, monkeypatch, fmt):
    """Once the import has let go of the reader, another thread's call finds it closed: no
    close is left for the import to make after that, which the other thread's call could
    meet and fail the import with."""
    from pavix._formats._shared import sheet

    seen = []

    def after_the_import(reader):
        try:
            reader.next_row()
        except ValueError as error:
            seen.append(str(error))

    monkeypatch.setattr(sheet, "_report_unread_formulas", after_the_import)
    document = FORMATS[fmt][1](str(sheets[fmt]), progress=False)
    assert rows_of(document.data.items()) == EXPECTED
    assert seen == ["I/O operation on a closed row reader"]
