"""Regeneration of an XLSX workbook beside openpyxl, on the same workbook in one run.

The workbook holds PAVIX_BENCH_REGEN_XLSX_ROWS rows (default 200000) of key, English source
and an empty German column, written by xlsxwriter with shared strings, plus a styled header
and a second sheet. Both tools put the same translation into every German cell:
- pavix: `pavix.parse.write.regen.xlsx(document, original, output, id_column="key")` with a
  document of one unit per row;
- openpyxl: `load_workbook`, set the cell of every row from the same mapping, `save`.
The two alternate, the order reversed every other round, three rounds; prints the median and
range of each, the ratio of the medians and the target (pavix at least 10 times as fast).
"""

import os
import shutil
import statistics
import tempfile
import time
from pathlib import Path

import openpyxl
import xlsxwriter
from _measured_run import alternating_rounds, comparison_line, machine_load, sized

import pavix.parse.write.regen as regen
from pavix.data.structure import BaseStructure, Data

ROWS = sized(int(os.environ.get("PAVIX_BENCH_REGEN_XLSX_ROWS", "200000")), 500)
# The workbooks of a run, removed at its end.
WORK = Path(os.environ.get("PAVIX_BENCH_TMP", tempfile.gettempdir())) / "pavix-bench-regen-xlsx"
TARGET_RATIO = 10.0
ROUNDS = sized(3, 1)


def make_workbook(path: Path) -> dict[str, tuple[str, str]]:
    texts = {}
    book = xlsxwriter.Workbook(str(path))
    bold = book.add_format({"bold": True})
    sheet = book.add_worksheet("Strings")
    sheet.write_row(0, 0, ["key", "en", "de"], bold)
    for row in range(1, ROWS + 1):
        key, source = f"msg.{row:07d}", f"Source text number {row} of the sheet"
        sheet.write_string(row, 0, key)
        sheet.write_string(row, 1, source)
        texts[key] = (source, f"Übersetzung Nummer {row} des Blatts")
    book.add_worksheet("Notes").write(0, 0, "untouched")
    book.close()
    return texts


def run_pavix(original: Path, output: Path, texts: dict[str, tuple[str, str]]) -> float:
    document = BaseStructure(
        "en", "de", {key: Data(source, target=target) for key, (source, target) in texts.items()}
    )
    start = time.perf_counter()
    regen.xlsx(document, original, output, id_column="key")
    return time.perf_counter() - start


def run_openpyxl(original: Path, output: Path, texts: dict[str, tuple[str, str]]) -> float:
    start = time.perf_counter()
    book = openpyxl.load_workbook(original)
    sheet = book["Strings"]
    for row in sheet.iter_rows(min_row=2):
        translation = texts.get(row[0].value)
        if translation is not None:
            sheet.cell(row=row[0].row, column=3, value=translation[1])
    book.save(output)
    return time.perf_counter() - start


def main() -> None:
    WORK.mkdir(parents=True, exist_ok=True)
    try:
        compare()
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


def compare() -> None:
    original = WORK / "original.xlsx"
    texts = make_workbook(original)
    seconds = alternating_rounds(
        {
            "pavix": lambda: run_pavix(original, WORK / "pavix.xlsx", texts),
            "openpyxl": lambda: run_openpyxl(original, WORK / "openpyxl.xlsx", texts),
        },
        ROUNDS,
    )
    check = openpyxl.load_workbook(WORK / "pavix.xlsx", read_only=True)["Strings"]
    last = list(check.iter_rows(min_row=ROWS + 1, max_row=ROWS + 1, values_only=True))[0]
    assert last[2] == texts[last[0]][1], last
    ratio = statistics.median(seconds["openpyxl"]) / statistics.median(seconds["pavix"])
    label = f"XLSX regeneration, {ROWS} rows ({original.stat().st_size / 1e6:.1f} MB)"
    print(comparison_line(label, seconds["pavix"], seconds["openpyxl"], "openpyxl"))
    verdict = "met" if ratio >= TARGET_RATIO else "NOT met"
    print(f"  target >= {TARGET_RATIO:.0f}x: {verdict}; {ROUNDS} rounds; {machine_load()}")


if __name__ == "__main__":
    main()
