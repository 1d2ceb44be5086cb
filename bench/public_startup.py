"""What a new user's first script costs: start-up of the public modules and a catalogue read
through `pavix.parse.po`, each beside `polib` in the same run.

Every figure is the CPU time (user + system) of fresh interpreters, pavix and polib taking
turns, the order reversed every other round, PAVIX_BENCH_STARTUP_RUNS rounds (default 21);
each row prints the median and range of both and the ratio polib ÷ pavix:
1. `import pavix.parse` (and `pavix.stream`, `pavix.convert`, `pavix.logic`), the CPU the
   import takes inside the interpreter, beside `import polib` (target: `pavix.parse` under
   25 ms).
2. The whole command `python -c "import pavix; pavix.parse.po(p)"` against
   `python -c "import polib; polib.pofile(p)"` on corpus catalogues of 14 KB and 147 KB, the
   CPU of the whole process (target: ratio at least 1.0).
3. The first call of each format in a fresh process: the whole command
   `python -c "import pavix; pavix.parse.<format>(p)"` on a small real file beside the whole
   command of the format's usual peer (polib for PO, lxml's parse for TMX and XLIFF, the
   standard library's json and csv, openpyxl's read-only rows for XLSX, lxml's HTML parse
   for HTML), each ratio with the range of the rounds' ratios (target: at least 1.0). The
   small files are made from the corpus into a temporary folder: a TMX of the first units of
   a corpus memory, a JSON i18n file and an XLSX sheet of a corpus catalogue's messages; the
   XLIFF, CSV and HTML files are corpus files as they are.
4. The floor: `python -c "import pavix.pavixcore"` (loading the extension and its shared
   libraries) beside `python -c "pass"`.
"""

import json
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _corpus import corpus_dir  # noqa: E402
from _measured_run import alternating_rounds, comparison_line  # noqa: E402

RUNS = int(os.environ.get("PAVIX_BENCH_STARTUP_RUNS", "21"))
IMPORT_TIMER = (
    "import time; started = time.process_time(); import {module}; "
    "print(time.process_time() - started)"
)
CATALOGUES = ("glib20.ga.po", "glib20.fr.po")  # 14 KB and 147 KB
# Units of the small TMX file, taken from the start of a corpus memory.
SMALL_TMX_UNITS = 40
SMALL_XLIFF = (
    "peers/xliff/deb-php-symfony-validator/"
    "usr__share__php__Symfony__Component__Validator__Resources__translations__validators.af.xlf"
)
SMALL_CSV = "peers/csv/ttk-po2csv/django-conf-de.csv"
SMALL_HTML = (
    "peers/html/deb-python-polib-doc/usr__share__doc__python-polib-doc__html__quickstart.html"
)


def import_cpu(module):
    done = subprocess.run(
        [sys.executable, "-c", IMPORT_TIMER.format(module=module)],
        capture_output=True,
        text=True,
        check=True,
    )
    return float(done.stdout.strip())


def process_cpu(code):
    """User + system CPU seconds of a child interpreter running ``code``."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([sys.executable, "-c", code], check=True, capture_output=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def row(label, measure, ours, peer, peer_label, target=""):
    seconds = alternating_rounds(
        {"pavix": lambda: measure(ours), "peer": lambda: measure(peer)}, RUNS
    )
    print(ratio_line(label, seconds["pavix"], seconds["peer"], peer_label, target))


def small_tmx(folder):
    """The corpus memory's header and first units, closed as a whole file."""
    text = (corpus_dir() / "tmx" / "glib20.pl.tmx").read_text(encoding="utf-8")
    units = re.findall(r"<tu\b.*?</tu>", text, re.S)[:SMALL_TMX_UNITS]
    path = folder / "small.tmx"
    path.write_text(text[: text.index("<body>") + 6] + "".join(units) + "</body></tmx>\n")
    return path


def small_messages():
    """The 14 KB corpus catalogue's singular entries."""
    import polib

    catalogue = polib.pofile(str(corpus_dir() / "po" / CATALOGUES[0]))
    return [entry for entry in catalogue if entry.msgid and not entry.msgid_plural]


def small_json_i18n(folder):
    """The 14 KB corpus catalogue's messages as a nested JSON i18n file (one object per
    message, keyed by its number)."""
    entries = small_messages()
    path = folder / "small.json"
    tree = {"messages": {str(n): entry.msgstr or entry.msgid for n, entry in enumerate(entries)}}
    path.write_text(json.dumps(tree, ensure_ascii=False, indent=2), encoding="utf-8")
    return path


def small_xlsx(folder):
    """The 14 KB corpus catalogue's messages as a sheet: a header row of language codes, then
    one row of source and translation per message."""
    import openpyxl

    book = openpyxl.Workbook()
    book.active.append(["en", "ga"])
    for entry in small_messages():
        book.active.append([entry.msgid, entry.msgstr])
    path = folder / "small.xlsx"
    book.save(path)
    return path


def first_call_rows(folder):
    """(format, path, the peer's command, the peer's name) of each row; PO's is the row of
    the 14 KB catalogue above."""
    tmx, xliff = small_tmx(folder), corpus_dir() / SMALL_XLIFF
    data, csv = small_json_i18n(folder), corpus_dir() / SMALL_CSV
    lxml = "from lxml import etree; etree.parse({!r})"
    return [
        ("tmx", tmx, lxml, "lxml"),
        ("xliff", xliff, lxml, "lxml"),
        ("json_i18n", data, "import json; json.load(open({!r}, encoding='utf-8'))", "json"),
        ("csv", csv, "import csv; list(csv.reader(open({!r}, encoding='utf-8')))", "csv"),
        (
            "xlsx",
            small_xlsx(folder),
            "import openpyxl; list(openpyxl.load_workbook({!r}, read_only=True).active.rows)",
            "openpyxl",
        ),
        ("html", corpus_dir() / SMALL_HTML, "from lxml import html; html.parse({!r})", "lxml"),
    ]


def ratio_line(label, ours, peer, peer_label, target):
    """``comparison_line`` with the range of the rounds' ratios (peer ÷ pavix, round by round)
    after the ratio of the medians."""
    line = comparison_line(label, ours, peer, peer_label, "", 1e3, "ms")
    ratios = [theirs / mine for mine, theirs in zip(ours, peer, strict=True)]
    line += (
        f" [rounds {min(ratios):.2f}-{max(ratios):.2f}, median {statistics.median(ratios):.2f}x]"
    )
    return f"{line} (target {target})" if target else line


def main():
    print(f"load average {os.getloadavg()[0]:.2f}, {RUNS} rounds, CPU time")
    for module in ("pavix.parse", "pavix.stream", "pavix.convert", "pavix.logic"):
        target = "pavix under 25 ms" if module == "pavix.parse" else ""
        row(f"import {module}", import_cpu, module, "polib", "import polib", target)
    for name in CATALOGUES:
        catalogue = corpus_dir() / "po" / name
        row(
            f"whole process, {name} ({catalogue.stat().st_size // 1024} KB)",
            process_cpu,
            f"import pavix; pavix.parse.po({str(catalogue)!r})",
            f"import polib; polib.pofile({str(catalogue)!r})",
            "polib",
            ">= 1.00x",
        )
    with tempfile.TemporaryDirectory() as folder:
        for name, path, peer, peer_label in first_call_rows(Path(folder)):
            row(
                f"first call, whole process: parse.{name} ({path.stat().st_size / 1024:.0f} KB)",
                process_cpu,
                f"import pavix; pavix.parse.{name}({str(path)!r})",
                peer.format(str(path)),
                peer_label,
                ">= 1.00x",
            )
    row("floor: import pavix.pavixcore", process_cpu, "import pavix.pavixcore", "pass", "empty")
    print(f"load average {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
