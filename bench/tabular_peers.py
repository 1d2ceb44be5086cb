"""JSON i18n, CSV, XLSX and HTML: the default public calls beside the fastest peer a user
would reach for, on files made from the real texts of the shared corpus.

Rows (each way in a fresh interpreter, the ways of a row alternating, median of
PAVIX_BENCH_REPEATS runs, 5 by default; ratio = peer's seconds / pavix's, above 1 means pavix
is faster; the load average is printed beside each row, since the machine is shared):

- import_json_i18n on a nested catalogue of about 20 MB: json.load plus a walk building one
  dict per string leaf under its dotted key;
- export_json_i18n of 200,000 units: json.dump of the same nested texts;
- import_csv of 200,000 rows (id, en, de, status, comment): csv.DictReader into a map by id;
- export_csv of those 200,000 units: csv.DictWriter of the same rows;
- import_html of about 50 MB of pages: lxml.html plus a walk taking each block's text;
- import_xlsx of 200,000 rows: python-calamine and openpyxl read-only reading every cell.

pavix runs twice per row: with its defaults and with the placeholder projection off
(``resolve_placeholders=False`` for the writers). The texts are every msgid/msgstr pair of
the corpus's PO catalogues (read with polib), cycled; generated files go to the system
temporary directory and are reused by later runs.
"""

import csv
import html
import json
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

from _corpus import corpus_dir
from _measured_run import ensure_generated, print_measurement, run_measured

REPEATS = int(os.environ.get("PAVIX_BENCH_REPEATS", "5"))
ROWS = int(os.environ.get("PAVIX_BENCH_ROWS", "200000"))
JSON_MB = int(os.environ.get("PAVIX_BENCH_JSON_MB", "20"))
HTML_MB = int(os.environ.get("PAVIX_BENCH_HTML_MB", "50"))
TEMP = Path(tempfile.gettempdir())
STATUSES = ["translated", "reviewed", "new", "", "approved"]
OFF = {"runtime_placeholders": False, "inline_placeholders": False}


def real_texts():
    """(source, target) pairs of the corpus's catalogues, cached as JSON."""
    cache = TEMP / "pavix-bench-real-texts.json"
    if cache.exists():
        return json.loads(cache.read_text(encoding="utf-8"))
    import polib

    pairs = []
    corpus = corpus_dir()
    for path in sorted([*corpus.glob("po/*.po"), *corpus.glob("peers/po/**/*.po")]):
        try:
            catalogue = polib.pofile(str(path))
        except (OSError, ValueError, UnicodeDecodeError):
            continue
        pairs.extend((e.msgid, e.msgstr) for e in catalogue if e.msgid and e.msgstr)
    cache.write_text(json.dumps(pairs, ensure_ascii=False), encoding="utf-8")
    return pairs


def _texts(count):
    pairs = real_texts()
    for index in range(count):
        yield index, *pairs[index % len(pairs)]


def _catalogue(units=None, megabytes=None):
    """Sections of 100 keys; as many units, or as many megabytes once indented."""
    catalogue, size = {}, 0
    for index, source, _target in _texts(units or 10**9):
        section = catalogue.setdefault(f"section{index // 100}", {})
        section[f"key{index % 100}"] = source
        size += len(json.dumps(source, ensure_ascii=False).encode()) + 15
        if megabytes and size > megabytes * 1_000_000:
            break
    return catalogue


def generate_json(path, megabytes):
    text = json.dumps(_catalogue(megabytes=megabytes), ensure_ascii=False, indent=2)
    path.write_text(text, encoding="utf-8")


def generate_json_units(path, units):
    path.write_text(
        json.dumps(_catalogue(units=units), ensure_ascii=False, indent=2), encoding="utf-8"
    )


def sheet_rows(rows):
    for index, source, target in _texts(rows):
        comment = source[:40] if index % 10 == 0 else ""
        yield [f"key.{index}", source, target, STATUSES[index % len(STATUSES)], comment]


HEADER = ["id", "en", "de", "status", "comment"]


def generate_csv(path, rows):
    with open(path, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out)
        writer.writerow(HEADER)
        writer.writerows(sheet_rows(rows))


def generate_xlsx(path, rows):
    import xlsxwriter

    book = xlsxwriter.Workbook(str(path), {"constant_memory": True, "strings_to_numbers": False})
    sheet = book.add_worksheet("Strings")
    sheet.write_row(0, 0, HEADER)
    for index, row in enumerate(sheet_rows(rows)):
        for column, cell in enumerate(row):
            sheet.write_string(index + 1, column, cell)
    book.close()


def generate_html(path, megabytes):
    with open(path, "w", encoding="utf-8") as out:
        out.write('<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">')
        out.write("<title>Texts</title></head><body>\n")
        for index, source, target in _texts(10**9):
            text = html.escape(source)
            if index % 50 == 0:
                out.write(f"<h2>{text}</h2>\n")
            elif index % 7 == 0:
                out.write(f"<ul><li>{text}</li><li><b>{html.escape(target)}</b></li></ul>\n")
            else:
                out.write(f'<p>{text} <a href="#k{index}">{index}</a></p>\n')
            if out.tell() > megabytes * 1_000_000:
                break
        out.write("</body></html>\n")


def inputs():
    return {
        "json": ensure_generated(
            TEMP / f"pavix-bench-real-{JSON_MB}mb.json", generate_json, JSON_MB
        ),
        "json_units": ensure_generated(
            TEMP / f"pavix-bench-real-{ROWS}units.json", generate_json_units, ROWS
        ),
        "csv": ensure_generated(TEMP / f"pavix-bench-real-{ROWS}rows.csv", generate_csv, ROWS),
        "xlsx": ensure_generated(TEMP / f"pavix-bench-real-{ROWS}rows.xlsx", generate_xlsx, ROWS),
        "html": ensure_generated(
            TEMP / f"pavix-bench-real-{HTML_MB}mb.html", generate_html, HTML_MB
        ),
    }


# ---- the ways, each run in its own interpreter ---------------------------------------------


def json_walk(path):
    with open(path, encoding="utf-8") as handle:
        catalogue = json.load(handle)
    units = {}
    stack = [((), catalogue)]
    while stack:
        keys, node = stack.pop()
        for name, value in node.items():
            if isinstance(value, dict):
                stack.append(((*keys, name), value))
            elif isinstance(value, str):
                units[".".join((*keys, name))] = {"source": value, "path": [*keys, name]}
    return len(units)


BLOCKS = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "li", "td", "th", "title", "dt", "dd"}


def html_walk(path):
    import lxml.html

    tree = lxml.html.parse(str(path))
    texts = [
        element.text_content().strip()
        for element in tree.iter()
        if isinstance(element.tag, str) and element.tag in BLOCKS
    ]
    return len([text for text in texts if text])


def imported(kind, path, keywords):
    import pavix.importers as importers

    call = getattr(importers, f"import_{kind}")
    return call(str(path), progress=False, **keywords)


def measure(way, path):
    kind, _, who = way.partition(":")
    keywords = OFF if who == "pavix-off" else {}
    if kind in ("export_json_i18n", "export_csv"):
        measure_export(kind, who, path)
        return
    start = time.perf_counter()
    if who.startswith("pavix"):
        units = len(imported(kind, path, keywords).data)
    elif kind == "json_i18n":
        units = json_walk(path)
    elif kind == "csv":
        with open(path, encoding="utf-8", newline="") as handle:
            units = len({row["id"]: row for row in csv.DictReader(handle)})
    elif kind == "html":
        units = html_walk(path)
    elif who == "calamine":
        from python_calamine import CalamineWorkbook

        units = len(CalamineWorkbook.from_path(str(path)).get_sheet_by_index(0).to_python()) - 1
    elif who == "openpyxl":
        import openpyxl

        book = openpyxl.load_workbook(path, read_only=True, data_only=True)
        units = len(list(book.worksheets[0].iter_rows(values_only=True))) - 1
        book.close()
    else:
        raise SystemExit(f"unknown way {way}")
    print_measurement(units, start)


def measure_export(kind, who, path):
    """The writer's time only: the document (or the peer's rows) is made first."""
    out = TEMP / f"pavix-bench-out-{os.getpid()}{'.json' if kind == 'export_json_i18n' else '.csv'}"
    try:
        if who.startswith("pavix"):
            import pavix.exporters as exporters

            document = imported("json_i18n" if kind == "export_json_i18n" else "csv", path, {})
            call = getattr(exporters, kind)
            keywords = {"resolve_placeholders": who != "pavix-off"}
            start = time.perf_counter()
            call(document, str(out), **keywords)
            units = len(document.data)
        elif kind == "export_json_i18n":
            with open(path, encoding="utf-8") as handle:
                catalogue = json.load(handle)
            units = sum(len(section) for section in catalogue.values())
            start = time.perf_counter()
            with open(out, "w", encoding="utf-8") as handle:
                json.dump(catalogue, handle, ensure_ascii=False, indent=2)
        else:
            with open(path, encoding="utf-8", newline="") as handle:
                rows = list(csv.DictReader(handle))
            units = len(rows)
            start = time.perf_counter()
            with open(out, "w", encoding="utf-8", newline="") as handle:
                writer = csv.DictWriter(handle, fieldnames=HEADER)
                writer.writeheader()
                writer.writerows(rows)
        print_measurement(units, start)
    finally:
        out.unlink(missing_ok=True)


# ---- the table -------------------------------------------------------------------------------

ROWS_OF_TABLE = [
    ("import_json_i18n", "json", "json_i18n", ["json.load + walk"]),
    ("export_json_i18n", "json_units", "export_json_i18n", ["json.dump"]),
    ("import_csv", "csv", "csv", ["csv.DictReader"]),
    ("export_csv", "csv", "export_csv", ["csv.DictWriter"]),
    ("import_html", "html", "html", ["lxml.html + walk"]),
    ("import_xlsx", "xlsx", "xlsx", ["calamine", "openpyxl"]),
]


def main():
    files = inputs()
    only = set(sys.argv[1:])
    print(f"{REPEATS} runs per way, medians; ratio = peer / pavix (above 1: pavix faster)")
    for label, file_kind, kind, peers in ROWS_OF_TABLE:
        if only and label not in only:
            continue
        path = files[file_kind]
        ways = ["pavix", "pavix-off", *peers]
        seconds = {way: [] for way in ways}
        units = {}
        for _ in range(REPEATS):
            for way in ways:
                result = run_measured(__file__, f"{kind}:{way}", path)
                seconds[way].append(result["seconds"])
                units[way] = result["units"]
        median = {way: statistics.median(values) for way, values in seconds.items()}
        load = " ".join(f"{value:.1f}" for value in os.getloadavg())
        line = f"{label} ({path.name}, {units['pavix']} units): "
        line += f"pavix {median['pavix']:.2f} s, placeholders off {median['pavix-off']:.2f} s"
        for peer in peers:
            ratio, ratio_off = median[peer] / median["pavix"], median[peer] / median["pavix-off"]
            line += f"; {peer} {median[peer]:.2f} s ({units[peer]} units): {ratio:.2f}x"
            line += f", off {ratio_off:.2f}x"
        print(f"{line}; load {load}", flush=True)


if __name__ == "__main__":
    if len(sys.argv) == 3 and ":" in sys.argv[1]:
        measure(sys.argv[1], sys.argv[2])
    else:
        main()
