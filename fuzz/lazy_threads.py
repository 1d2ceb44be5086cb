"""Fuzzes the units an import leaves unread: two threads read the first fields of the same
unit at once, each in an order of its own, right after the import.

    python fuzz/lazy_threads.py --minutes N

A unit of a whole-file import makes a field (its texts, inline codes, extensions, comments)
on its first read. Here a unit nothing has read yet is read by two threads started together,
each taking the fields drawn for it (the nested records they hold too), with the
interpreter's switch interval at its shortest so that the two interleave. Every value either
thread reads, and every field of the unit afterwards, must be what a read of the same unit
of another import gives on one thread; a crash, a SystemError, a hang or another value is a
finding. The files are made by the driver: units past the readers' first batches (JSON i18n,
CSV, XLSX, TMX, XLIFF), half of them with placeholders and inline codes.
"""

import csv
import dataclasses
import enum
import faulthandler
import json
import pathlib
import shutil
import sys
import tempfile
import threading

from _driver import record_preparation, run
from hypothesis import strategies as st

from pavix import exporters, importers
from pavix.data.structure import Data

_HANG_SECONDS = 120
_UNITS = 3000
FIELDS = [field.name for field in dataclasses.fields(Data)]


def _texts(n):
    if n % 2:
        return f"Open <b>{{name}}</b> %s ({n})", f"<b>{{name}}</b> %s öffnen ({n})"
    return f"Plain text {n}", f"Schlichter Text {n}" if n % 3 else ""


def _make_files(folder):
    """The driver's files, by format: a JSON catalogue, a CSV and an XLSX sheet, a TMX memory
    and an XLIFF file, every one past its reader's first batches."""
    json_path = folder / "units.json"
    json_path.write_text(
        json.dumps({f"g{n % 7}": {f"k{n}": _texts(n)[0]} for n in range(_UNITS)}),
        encoding="utf-8",
    )
    csv_path = folder / "units.en-de.csv"
    with open(csv_path, "w", encoding="utf-8", newline="") as handle:
        writer = csv.writer(handle)
        writer.writerow(["id", "source", "target"])
        writer.writerows((f"r{n}", *_texts(n)) for n in range(_UNITS))
    sheet = importers.import_csv(str(csv_path), progress=False)
    sheet.source_locale, sheet.target_locale = "en", "de"
    xlsx_path = folder / "units.en-de.xlsx"
    exporters.export_xlsx(sheet, str(xlsx_path))
    tmx_path = folder / "units.tmx"
    exporters.export_tmx(sheet, str(tmx_path))
    xliff_path = folder / "units.xlf"
    exporters.export_xliff(sheet, str(xliff_path))
    return {
        "json_i18n": json_path,
        "csv": csv_path,
        "xlsx": xlsx_path,
        "tmx": tmx_path,
        "xliff": xliff_path,
    }


def plain(value):
    """``value`` as plain data, every field of every record read by its attribute."""
    if dataclasses.is_dataclass(value) and not isinstance(value, type):
        names = [field.name for field in dataclasses.fields(value)]
        return type(value).__qualname__, {name: plain(getattr(value, name)) for name in names}
    if isinstance(value, dict):
        return [(key, plain(item)) for key, item in value.items()]
    if isinstance(value, list | tuple):
        return [plain(item) for item in value]
    if isinstance(value, enum.Enum):
        return type(value).__qualname__, value.value
    return value


def _imported(files, fmt):
    return getattr(importers, f"import_{fmt}")(str(files[fmt]), progress=False)


def _property(files, expected):
    def body(fmt, position, orders):
        units = _imported(files, fmt).data
        unit_id = list(units)[position % len(units)]
        unit = units[unit_id]
        start = threading.Barrier(2)
        seen = [None] * len(orders)
        failures = []

        def reader(index, order):
            try:
                start.wait()
                seen[index] = [(name, plain(getattr(unit, name))) for name in order]
            except BaseException as error:  # a refusal is reported below, with its thread
                failures.append(error)

        threads = [
            threading.Thread(target=reader, args=(index, order))
            for index, order in enumerate(orders)
        ]
        interval = sys.getswitchinterval()
        sys.setswitchinterval(1e-6)
        try:
            for thread in threads:
                thread.start()
            for thread in threads:
                thread.join(_HANG_SECONDS)
                assert not thread.is_alive(), f"a reader of {fmt} unit {unit_id} hangs"
        finally:
            sys.setswitchinterval(interval)
        assert not failures, f"{fmt} unit {unit_id}: {failures[0]!r}"
        fields = dict(expected[fmt][unit_id][1])
        for values in seen:
            for name, value in values:
                assert value == fields[name], (fmt, unit_id, name)
        assert plain(unit) == expected[fmt][unit_id], (fmt, unit_id)

    order = st.lists(st.sampled_from(FIELDS), min_size=1, max_size=len(FIELDS))
    strategies = (
        st.sampled_from(sorted(files)),
        st.integers(min_value=0, max_value=_UNITS - 1),
        st.lists(order, min_size=2, max_size=2),
    )
    return strategies, body


def main():
    folder = pathlib.Path(tempfile.mkdtemp(prefix="pavix-fuzz-lazy-"))

    def between_examples():
        # Arms the hang watchdog for the next example.
        faulthandler.dump_traceback_later(_HANG_SECONDS * 2, exit=True)

    try:
        record_preparation("making the files of every format and reading each once on one thread")
        files = _make_files(folder)
        # What each unit reads as on one thread, every field in order, from an import of its own.
        expected = {
            fmt: {unit_id: plain(unit) for unit_id, unit in _imported(files, fmt).data.items()}
            for fmt in files
        }
        return run(
            {"first reads from two threads": _property(files, expected)},
            description=__doc__,
            between_examples=between_examples,
        )
    finally:
        faulthandler.cancel_dump_traceback_later()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
