"""What a new user's first script costs: start-up of the public modules and a catalogue read
through `pavix.parse.po`, each beside `polib` in the same run.

Every figure is the CPU time (user + system) of fresh interpreters, pavix and polib taking
turns, the order reversed every other round, PAVIX_BENCH_STARTUP_RUNS rounds (default 21);
each row prints the median and range of both and the ratio polib ÷ pavix:
1. `import pavix.parse` (and `pavix.stream`, `pavix.convert`, `pavix.logic`), the CPU the
   import takes inside the interpreter, beside `import polib` (target: `pavix.parse` under
   25 ms).
2. The whole command `python -c "import pavix; pavix.parse.po(p)"` against
   `python -c "import polib; polib.pofile(p)"` on corpus catalogues of 14 KB and 147 KB, and
   the same first call for the other small files beside the peer a user would pick: the
   corpus TMX and XLIFF files against `lxml.etree.parse`, a JSON i18n file, a CSV file and an
   XLSX file of the 14 KB catalogue's messages against `json.load`, `csv.DictReader` and
   python-calamine reading every cell; the CPU of the whole process (target: ratio at least
   1.0).
3. The floor: `python -c "import pavix.pavixcore"` (loading the extension and its shared
   libraries) beside `python -c "pass"`.
4. Where valgrind is installed, the whole-process first calls of 2. again in instructions,
   counted by callgrind, which a loaded machine does not change: one round, the counts being
   the same from run to run. The calls read with ``progress=False``: under valgrind's
   slowdown a small read outlasts the bar's delay and would load the bar's library, which a
   read at full speed never does.
"""

import csv
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _corpus import corpus_dir  # noqa: E402
from _measured_run import alternating_rounds, comparison_line, sized  # noqa: E402

RUNS = sized(int(os.environ.get("PAVIX_BENCH_STARTUP_RUNS", "21")), 1)
IMPORT_TIMER = (
    "import time; started = time.process_time(); import {module}; "
    "print(time.process_time() - started)"
)
CATALOGUES = ("glib20.ga.po", "glib20.fr.po")  # 14 KB and 147 KB


def import_cpu(module, python=sys.executable):
    """CPU seconds the import of ``module`` takes inside a child interpreter (``python``)."""
    done = subprocess.run(
        [python, "-c", IMPORT_TIMER.format(module=module)],
        capture_output=True,
        text=True,
        check=True,
    )
    return float(done.stdout.strip())


def process_cpu(code, python=sys.executable):
    """User + system CPU seconds of a child interpreter (``python``) running ``code``."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([python, "-c", code], check=True, capture_output=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def process_instructions(code, python=sys.executable):
    """The instructions a child interpreter (``python``) running ``code`` executes, as
    valgrind's callgrind counts them."""
    with tempfile.TemporaryDirectory(prefix="pavix-bench-callgrind-") as folder:
        counts = Path(folder) / "callgrind.out"
        subprocess.run(
            ["valgrind", "--tool=callgrind", f"--callgrind-out-file={counts}", python, "-c", code],
            check=True,
            capture_output=True,
        )
        summary = next(
            line for line in counts.read_text().splitlines() if line.startswith("summary:")
        )
        return int(summary.split()[1])


def small_files(folder: Path) -> dict[str, Path]:
    """The small catalogue's messages as a flat JSON i18n file, a CSV file and an XLSX file
    (id, en, ga)."""
    import polib
    import xlsxwriter

    entries = [
        entry
        for entry in polib.pofile(str(corpus_dir() / "po" / CATALOGUES[0]))
        if entry.msgid and not entry.msgid_plural
    ]
    paths = {
        "json_i18n": folder / "small.json",
        "csv": folder / "small.csv",
        "xlsx": folder / "small.xlsx",
    }
    rows = [["id", "en", "ga"]]
    rows += [[f"message{n}", entry.msgid, entry.msgstr] for n, entry in enumerate(entries)]
    with open(paths["json_i18n"], "w", encoding="utf-8") as handle:
        messages = {f"message{number}": entry.msgid for number, entry in enumerate(entries)}
        json.dump(messages, handle, ensure_ascii=False, indent=2)
    with open(paths["csv"], "w", encoding="utf-8", newline="") as handle:
        csv.writer(handle).writerows(rows)
    workbook = xlsxwriter.Workbook(str(paths["xlsx"]))
    sheet = workbook.add_worksheet()
    for number, row in enumerate(rows):
        sheet.write_row(number, 0, row)
    workbook.close()
    return paths


def first_calls(folder: Path) -> list[tuple[str, str, str, str]]:
    """(label, pavix's command, the peer's command, the peer's name) of every whole-process
    first call; ``folder`` takes the small files made for it."""
    corpus = corpus_dir()
    calls = []
    for name in CATALOGUES:
        catalogue = str(corpus / "po" / name)
        pavix_code = f"import pavix; pavix.parse.po({catalogue!r}, progress=False)"
        calls.append((name, pavix_code, f"import polib; polib.pofile({catalogue!r})", "polib"))
    lxml_parse = "from lxml import etree; etree.parse({!r})"
    for fmt, path in (
        ("tmx", corpus / "tmx" / "glib20.pl.tmx"),
        ("xliff", corpus / "xliff" / "glib20.pl.xlf"),
    ):
        pavix_code = f"import pavix; pavix.parse.{fmt}({str(path)!r}, progress=False)"
        calls.append((path.name, pavix_code, lxml_parse.format(str(path)), "lxml parse"))
    small = small_files(folder)
    json_path, csv_path, xlsx_path = (str(small[kind]) for kind in ("json_i18n", "csv", "xlsx"))
    calls.append(
        (
            "small.json",
            f"import pavix; pavix.parse.json_i18n({json_path!r}, progress=False)",
            f"import json; json.load(open({json_path!r}, encoding='utf-8'))",
            "json",
        )
    )
    calls.append(
        (
            "small.csv",
            f"import pavix; pavix.parse.csv({csv_path!r}, progress=False)",
            f"import csv; list(csv.DictReader(open({csv_path!r}, encoding='utf-8', newline='')))",
            "csv",
        )
    )
    calls.append(
        (
            "small.xlsx",
            f"import pavix; pavix.parse.xlsx({xlsx_path!r}, progress=False)",
            "from python_calamine import CalamineWorkbook; "
            f"CalamineWorkbook.from_path({xlsx_path!r}).get_sheet_by_index(0).to_python()",
            "python-calamine",
        )
    )
    return calls


def row(label, measure, ours, peer, peer_label, target=""):
    seconds = alternating_rounds(
        {"pavix": lambda: measure(ours), "peer": lambda: measure(peer)}, RUNS
    )
    print(comparison_line(label, seconds["pavix"], seconds["peer"], peer_label, target, 1e3, "ms"))


def main():
    print(f"load average {os.getloadavg()[0]:.2f}, {RUNS} rounds, CPU time")
    for module in ("pavix.parse", "pavix.stream", "pavix.convert", "pavix.logic"):
        target = "pavix under 25 ms" if module == "pavix.parse" else ""
        row(f"import {module}", import_cpu, module, "polib", "import polib", target)
    with tempfile.TemporaryDirectory(prefix="pavix-bench-startup-") as folder:
        for name, ours, peer, peer_label in first_calls(Path(folder)):
            row(f"whole process, {name}", process_cpu, ours, peer, peer_label, ">= 1.00x")
        if shutil.which("valgrind"):  # the counts are the same from run to run: one round
            calls = first_calls(Path(folder))
            for name, ours, peer, peer_label in sized(calls, calls[:1]):
                counts = [process_instructions(ours)], [process_instructions(peer)]
                label = f"instructions, {name}"
                print(comparison_line(label, *counts, peer_label, ">= 1.00x", 1e-6, "M"))
    row("floor: import pavix.pavixcore", process_cpu, "import pavix.pavixcore", "pass", "empty")
    print(f"load average {os.getloadavg()[0]:.2f}")


if __name__ == "__main__":
    main()
