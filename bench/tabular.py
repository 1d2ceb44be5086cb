"""Reading sheets: import_csv and import_xlsx beside the readers a user would pick.

In one run, each way in a fresh interpreter so that peak RSS belongs to that measurement:

- a generated CSV sheet of about 50 MB (id, en, de, fr, status, comment columns):
  csv.reader alone; csv.reader building the same Data records in Python into a map by unit
  id, as a document holds them; import_csv with the
  placeholder projection off (target: at least 2x csv.reader building the Data) and with
  the default projection, for reference;
- a generated XLSX workbook of 200,000 rows of the same columns: openpyxl (read-only) and
  python-calamine reading every cell; import_xlsx with the projection off (target: at least
  5x openpyxl read-only) and with the default projection; stream_xlsx on the workbook and on
  one of a quarter of the rows, to show its peak RSS does not follow the sheet.

The ways of a sheet alternate, the order reversed every other round, three rounds, each run
in a fresh interpreter; printed: each pavix way beside the fastest peer (median, range and the
ratio of the medians), the other peer, and each way's peak RSS. Generated files go to the
system temporary directory and are reused by later runs.
"""

import csv
import os
import random
import sys
import tempfile
from pathlib import Path

from _measured_run import (
    child_rounds,
    compare_children,
    ensure_generated,
    median_line,
    peak_of,
    print_measurement,
    seconds_of,
    sized,
    started,
)

CSV_MB = sized(int(os.environ.get("PAVIX_BENCH_CSV_MB", "50")), 1)
XLSX_ROWS = sized(int(os.environ.get("PAVIX_BENCH_XLSX_ROWS", "200000")), 400)
ROUNDS = sized(3, 1)
HEADER = ["id", "en", "de", "fr", "status", "comment"]
WORDS = (
    "open save file edit the a new copy settings account user profile password reset "
    "download upload share folder message inbox search results cannot be empty invalid "
    "please try again later welcome back your changes have been saved"
).split()
STATUSES = ["translated", "reviewed", "new", "", "approved"]


def sentence(rng):
    return " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 12))).capitalize()


def row(rng, index):
    return [
        f"key.{index}",
        sentence(rng),
        sentence(rng),
        sentence(rng) if rng.random() < 0.8 else "",
        rng.choice(STATUSES),
        sentence(rng) if rng.random() < 0.1 else "",
    ]


def generate_csv(path, megabytes):
    rng = random.Random(33)
    partial = path.with_suffix(".partial")
    with open(partial, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(HEADER)
        index = 0
        while out.tell() < megabytes * 1_000_000:
            writer.writerow(row(rng, index))
            index += 1
    partial.rename(path)


def generate_xlsx(path, rows):
    import xlsxwriter

    rng = random.Random(33)
    partial = path.with_name(path.stem + ".partial.xlsx")
    book = xlsxwriter.Workbook(str(partial), {"constant_memory": True})
    sheet = book.add_worksheet("Strings")
    sheet.write_row(0, 0, HEADER)
    for index in range(rows):
        sheet.write_row(index + 1, 0, row(rng, index))
    book.close()
    partial.rename(path)


def csv_path():
    path = Path(tempfile.gettempdir()) / f"pavix-bench-sheet-{CSV_MB}mb.csv"
    return ensure_generated(path, generate_csv, CSV_MB)


def xlsx_path(rows):
    path = Path(tempfile.gettempdir()) / f"pavix-bench-sheet-{rows}rows.xlsx"
    return ensure_generated(path, generate_xlsx, rows)


def csv_units(path):
    """What a user writes without pavix: the reader's units from csv.reader rows."""
    from pavix.data.structure import Comment, Data, TargetData, TranslationStatus

    statuses = {member.value: member for member in TranslationStatus}
    with open(path, encoding="utf-8-sig", newline="") as handle:
        rows = csv.reader(handle)
        next(rows)
        for index, (unit_id, source, de, fr, status_cell, comment) in enumerate(rows):
            status = statuses.get(status_cell.strip().lower(), TranslationStatus.UNKNOWN)
            targets = {
                "de": TargetData(text=de or None, status=status),
                "fr": TargetData(text=fr or None, status=status),
            }
            comments = [Comment(context=comment.strip())] if comment.strip() else []
            yield (
                unit_id or f"csv:{index}",
                Data(source=source, targets=targets, status=status, comments=comments),
            )


NO_PROJECTION = {"runtime_placeholders": False, "inline_placeholders": False}


def measure(way, path):
    start = started()
    if way == "csv-reader":
        with open(path, encoding="utf-8-sig", newline="") as handle:
            units = sum(1 for _ in csv.reader(handle)) - 1
    elif way == "csv-reader-units":
        # Kept in a map by id, as a document holds them.
        units = len(dict(csv_units(path)))
    elif way.startswith("csv-pavix"):
        from pavix.importers import import_csv

        keywords = NO_PROJECTION if way == "csv-pavix-raw" else {}
        units = len(import_csv(str(path), progress=False, **keywords).data)
    elif way == "xlsx-openpyxl":
        import openpyxl

        book = openpyxl.load_workbook(path, read_only=True, data_only=True)
        units = sum(1 for _ in book.worksheets[0].iter_rows(values_only=True)) - 1
        book.close()
    elif way == "xlsx-calamine":
        from python_calamine import CalamineWorkbook

        sheet = CalamineWorkbook.from_path(str(path)).get_sheet_by_index(0)
        units = sum(1 for _ in sheet.iter_rows()) - 1
    elif way.startswith("xlsx-pavix"):
        from pavix.importers import import_xlsx

        keywords = NO_PROJECTION if way == "xlsx-pavix-raw" else {}
        units = len(import_xlsx(str(path), progress=False, **keywords).data)
    elif way == "xlsx-stream":
        from pavix.importers import stream_xlsx

        units = sum(1 for _ in stream_xlsx(str(path), **NO_PROJECTION).items)
    else:
        raise SystemExit(f"unknown way {way}")
    print_measurement(units, start)


def main():
    compare_children(
        __file__,
        "CSV",
        csv_path(),
        {"import_csv, no projection": "csv-pavix-raw", "import_csv": "csv-pavix"},
        {"csv.reader": "csv-reader", "csv.reader building Data": "csv-reader-units"},
        ROUNDS,
        {"import_csv, no projection": ">= 2x csv.reader building Data"},
    )
    compare_children(
        __file__,
        f"XLSX, {XLSX_ROWS} rows",
        xlsx_path(XLSX_ROWS),
        {"import_xlsx, no projection": "xlsx-pavix-raw", "import_xlsx": "xlsx-pavix"},
        {"openpyxl read-only": "xlsx-openpyxl", "python-calamine": "xlsx-calamine"},
        ROUNDS,
        {"import_xlsx, no projection": ">= 5x openpyxl"},
    )
    # The stream's peak RSS should not follow the sheet: the whole sheet and a quarter of it.
    for count in (XLSX_ROWS, XLSX_ROWS // 4):
        results = child_rounds(__file__, {"stream": ("xlsx-stream", xlsx_path(count))}, ROUNDS)
        row = median_line(f"stream_xlsx, {count} rows XLSX", seconds_of(results)["stream"])
        print(f"{row}, peak RSS {peak_of(results['stream']):.0f} MB", flush=True)


if __name__ == "__main__":
    if len(sys.argv) == 3:
        measure(sys.argv[1], sys.argv[2])
    else:
        main()
