"""Regeneration of PO, XLIFF, JSON i18n and CSV originals beside translate-toolkit's `pomerge`
and `po2json` and a csv-module merge, on the same files in one run.

Both tools get the original catalogue and a catalogue that holds the translations (the
original with every other msgstr filled), and write the merged catalogue:
- pavix: `pavix.stream.po(translations)` (units read as the rewrite asks for them) then
  `pavix.parse.write.regen.po(document, original, output)`;
- pomerge: `pomerge -t original -i translations -o output`.
Inputs: the corpus PO catalogues and a generated catalogue of PAVIX_BENCH_REGEN_PO_MB
megabytes (default 20): the corpus entries repeated, each repetition under its own msgctxt;
the corpus XLIFF file and a generated one of PAVIX_BENCH_REGEN_XLIFF_MB megabytes (default
50; 500 shows that the peak RSS does not grow with the file): its units repeated under new
ids, the translations the same file with every target changed. XLIFF documents are read
with `pavix.stream.xliff`.
JSON i18n: a nested file made from each corpus catalogue (groups of messages) and a generated
one of PAVIX_BENCH_REGEN_JSON_MB megabytes (default 20); the translations are a JSON i18n
file with every other string changed (pavix: `pavix.stream.json_i18n(original, "en", "pl",
target_filepath=translations)` then `regen.json_i18n`) and the same translations as the PO
catalogue `json2po` makes of the original (peer: `po2json -t original -i catalogue -o output`).
Target for JSON i18n: faster than po2json, peak RSS flat in the file size.
Each pass runs in a fresh process so its peak RSS is its own; pavix and the peer alternate,
the order reversed every other round, three rounds. Prints the median and range of each, the
ratio of the medians and the highest peak RSS of each. pomerge holds the whole catalogue in
memory, so it runs only on inputs up to PAVIX_BENCH_REGEN_PEER_MB megabytes (default 100);
larger rows say it was not run.
Target: pavix's peak RSS stays a small fraction of the input (the RSS/size figure, the corpus
copy and the generated file beside their sizes) and below pomerge's. What still grows with
the file is the unit-id registries of the reader and of the rewrite (about 30 bytes per unit
until each reaches its cap of about 72 MiB, near a million units), not the rewrite itself.

CSV: a generated sheet of PAVIX_BENCH_REGEN_CSV_ROWS rows (default 500000) of id, English
source and an empty Polish column, and the same sheet with every other Polish cell filled:
- pavix: `pavix.stream.csv(translations)` then `pavix.parse.write.regen.csv(document,
  original, output)`;
- csv module: the merge a user would write by hand, the translations read into a dict by id,
  the original read with `csv.reader` and written with `csv.writer` (CR LF) row by row.
Target: pavix at least as fast as the csv-module merge (ratio >= 1) with a peak RSS that does
not grow with the sheet.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import po_reader  # the generated-catalogue maker of the PO reading benchmark
from _corpus import corpus_dir
from _measured_run import alternating_rounds, comparison_line, machine_load, shown, sized

SIZE_MB = sized(int(os.environ.get("PAVIX_BENCH_REGEN_PO_MB", "20")), 1)
# Every input and output of a run, removed at its end.
WORK = Path(os.environ.get("PAVIX_BENCH_TMP", tempfile.gettempdir())) / "pavix-bench-regen"

XLIFF_MB = sized(int(os.environ.get("PAVIX_BENCH_REGEN_XLIFF_MB", "50")), 1)
PEER_MB = int(os.environ.get("PAVIX_BENCH_REGEN_PEER_MB", "100"))
ROUNDS = sized(3, 1)

PAVIX_XLIFF = """
import sys
import pavix.stream
import pavix.parse.write.regen as regen
regen.xliff(pavix.stream.xliff(sys.argv[1]), sys.argv[2], sys.argv[3])
"""

JSON_MB = sized(int(os.environ.get("PAVIX_BENCH_REGEN_JSON_MB", "20")), 1)

PAVIX_JSON = """
import sys
import pavix.stream
import pavix.parse.write.regen as regen
document = pavix.stream.json_i18n(sys.argv[2], "en", "pl", target_filepath=sys.argv[1])
regen.json_i18n(document, sys.argv[2], sys.argv[3])
"""

CSV_ROWS = sized(int(os.environ.get("PAVIX_BENCH_REGEN_CSV_ROWS", "500000")), 500)
CSV_TARGET_RATIO = 1.0

PAVIX_CSV = """
import sys
import pavix.stream
import pavix.parse.write.regen as regen
regen.csv(pavix.stream.csv(sys.argv[1]), sys.argv[2], sys.argv[3])
"""

CSV_MODULE = """
import csv, sys
with open(sys.argv[1], encoding="utf-8", newline="") as stream:
    rows = csv.reader(stream)
    columns = next(rows)
    translations = {row[0]: row[2] for row in rows if row[2]}
with open(sys.argv[2], encoding="utf-8", newline="") as source, open(
    sys.argv[3], "w", encoding="utf-8", newline=""
) as output:
    writer = csv.writer(output, lineterminator="\\r\\n")
    rows = csv.reader(source)
    writer.writerow(next(rows))
    for row in rows:
        text = translations.get(row[0])
        if text is not None:
            row[2] = text
        writer.writerow(row)
"""

PAVIX = """
import sys
import pavix.stream
import pavix.parse.write.regen as regen
document = pavix.stream.po(sys.argv[1])
regen.po(document, sys.argv[2], sys.argv[3])
"""


def translations_of(original: Path, path: Path) -> None:
    import polib

    catalogue = polib.pofile(str(original), wrapwidth=0)
    for number, entry in enumerate(catalogue):
        if number % 2 and not entry.msgid_plural:
            entry.msgstr = "«" + entry.msgid
    catalogue.save(str(path))


# Runs the command from a small launcher process: a child forked straight from this process
# would count this process's memory in its peak RSS (the high-water mark survives exec).
LAUNCHER = """
import os, subprocess, sys
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
print(usage.ru_maxrss)
sys.exit(1 if status else 0)
"""


def measured(command: list[str]) -> tuple[float, float]:
    """Seconds and peak RSS (MB) of one child process."""
    start = time.perf_counter()
    launched = subprocess.run(
        [sys.executable, "-c", LAUNCHER, *command], capture_output=True, text=True
    )
    elapsed = time.perf_counter() - start
    if launched.returncode:
        sys.exit(f"failed: {' '.join(command)}")
    return elapsed, int(launched.stdout) / 1024


def generate_xliff(original: Path, path: Path, translations: Path, megabytes: int) -> None:
    """The corpus units repeated under new ids until `megabytes`; `translations` the same
    with every target changed."""
    text = original.read_text(encoding="utf-8")
    head, rest = text.split("<trans-unit", 1)
    body, tail = rest.rsplit("</trans-unit>", 1)
    units = ["<trans-unit" + unit for unit in ("<trans-unit" + body + "</trans-unit>").split(
        "<trans-unit")[1:]]  # fmt: skip
    target = megabytes * 1024 * 1024
    with path.open("w", encoding="utf-8") as out, translations.open("w", encoding="utf-8") as tr:
        out.write(head)
        tr.write(head)
        written, repetition = 0, 0
        # At least one repetition, so a size of 0 gives a copy of the corpus file.
        while repetition == 0 or written < target:
            for unit in units:
                unit = re.sub(r'id="([^"]*)"', rf'id="r{repetition}-\1"', unit, count=1)
                out.write(unit)
                tr.write(re.sub(r"(<target[^>]*>)", r"\1«", unit))
                written += len(unit)
            repetition += 1
        out.write(tail)
        tr.write(tail)


def generate_json(catalogues: list[Path], path: Path, translations: Path, megabytes: int) -> None:
    """A nested JSON i18n file of the catalogues' messages, repeated until `megabytes` (at
    least once); `translations` the same tree with every other string changed."""
    import json

    import polib

    messages = [
        entry.msgid for catalogue in catalogues for entry in polib.pofile(str(catalogue))
        if entry.msgid
    ]  # fmt: skip
    tree: dict = {}
    translated: dict = {}
    written, repetition = 0, 0
    while repetition == 0 or written < megabytes * 1024 * 1024:
        for number, message in enumerate(messages):
            group, key = f"r{repetition}g{number % 50}", f"m{number}"
            tree.setdefault(group, {})[key] = message
            translated.setdefault(group, {})[key] = "«" + message if number % 2 else message
            written += len(message.encode("utf-8")) + 16
        repetition += 1
    path.write_text(json.dumps(tree, ensure_ascii=False, indent=2), encoding="utf-8")
    translations.write_text(json.dumps(translated, ensure_ascii=False, indent=2), encoding="utf-8")


def json_catalogue(original: Path, translations: Path, catalogue: Path) -> None:
    """The PO catalogue json2po makes of `original`, with the strings of `translations`."""
    import json

    import polib

    subprocess.run(
        [str(Path(sys.executable).parent / "json2po"), "-i", str(original), "-o", str(catalogue)],
        check=True, capture_output=True,
    )  # fmt: skip
    texts = json.loads(translations.read_text(encoding="utf-8"))
    po = polib.pofile(str(catalogue), wrapwidth=0)
    for entry in po:
        value = texts
        for name in entry.occurrences[0][0].split(".")[1:]:
            value = value[name]
        if value != entry.msgid:
            entry.msgstr = value
    po.save(str(catalogue))


def po2json(original: Path, catalogue: Path, output: Path) -> list[str] | None:
    """The po2json command, or None above PEER_MB (it holds the whole file in memory)."""
    if original.stat().st_size > PEER_MB * 1024 * 1024:
        return None
    return [str(Path(sys.executable).parent / "po2json"), "-t", str(original), "-i",
            str(catalogue), "-o", str(output)]  # fmt: skip


def compared(ours: list[str], peer: list[str] | None) -> dict[str, list[tuple[float, float]]]:
    """pavix's command and the peer's (when it runs on this input), alternating ROUNDS rounds,
    the order reversed every other round: every run's seconds and peak RSS, by way."""
    commands = {"pavix": ours, **({"peer": peer} if peer else {})}
    kept = {way: [] for way in commands}

    def run(way: str) -> float:
        kept[way].append(measured(commands[way]))
        return kept[way][-1][0]

    alternating_rounds({way: lambda way=way: run(way) for way in commands}, ROUNDS)
    return kept


def row(name: str, size: Path, runs: dict[str, list[tuple[float, float]]], peer: str) -> None:
    megabytes = size.stat().st_size / 1024 / 1024
    ours = [seconds for seconds, _ in runs["pavix"]]
    rss = max(peak for _, peak in runs["pavix"])
    if "peer" in runs:
        theirs = [seconds for seconds, _ in runs["peer"]]
        line = comparison_line(f"{name} ({megabytes:.2f} MB)", ours, theirs, peer)
        line += f"; peak RSS pavix {rss:.0f} MB, {peer} {max(p for _, p in runs['peer']):.0f} MB"
    else:
        line = f"{name} ({megabytes:.2f} MB): pavix {shown(ours)}, {peer} not run"
        line += f"; peak RSS pavix {rss:.0f} MB"
    print(f"{line}, pavix RSS/size {rss / max(megabytes, 1):.2f}", flush=True)


def pomerge(original: Path, translations: Path, output: Path) -> list[str] | None:
    """The pomerge command, or None above PEER_MB (it holds the whole file in memory)."""
    if original.stat().st_size > PEER_MB * 1024 * 1024:
        return None
    return [str(Path(sys.executable).parent / "pomerge"), "-t", str(original), "-i",
            str(translations), "-o", str(output)]  # fmt: skip


def main() -> None:
    WORK.mkdir(parents=True, exist_ok=True)
    try:
        compare_all()
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


def compare_all() -> None:
    originals = sorted((corpus_dir() / "po").glob("*.po"))
    originals = sized(originals, originals[:1])
    generated = WORK / f"generated-{SIZE_MB}mb.po"
    if not generated.exists():
        po_reader.generate_catalogue(generated, SIZE_MB, originals)
    print(f"PO and XLIFF beside pomerge, {ROUNDS} rounds; {machine_load()}")
    for original in [*originals, generated]:
        translations = WORK / f"{original.stem}.translations.po"
        translations_of(original, translations)
        ours = [sys.executable, "-c", PAVIX, str(translations), str(original), str(WORK / "a.po")]
        peer = pomerge(original, translations, WORK / "b.po")
        row(original.name, original, compared(ours, peer), "pomerge")
    corpus_xliff = corpus_dir() / "xliff" / "glib20.pl.xlf"
    generated_xliff = WORK / f"generated-{XLIFF_MB}mb.xlf"
    translations_xliff = WORK / f"generated-{XLIFF_MB}mb.translations.xlf"
    if not translations_xliff.exists():
        generate_xliff(corpus_xliff, generated_xliff, translations_xliff, XLIFF_MB)
    small_translations = WORK / "corpus.translations.xlf"
    generate_xliff(corpus_xliff, WORK / "corpus-copy.xlf", small_translations, 0)
    for original, translations in (
        (WORK / "corpus-copy.xlf", small_translations),
        (generated_xliff, translations_xliff),
    ):
        ours = [sys.executable, "-c", PAVIX_XLIFF, str(translations), str(original),
                str(WORK / "a.xlf")]  # fmt: skip
        peer = pomerge(original, translations, WORK / "b.xlf")
        row(original.name, original, compared(ours, peer), "pomerge")
    print(f"JSON i18n beside po2json, {ROUNDS} rounds; {machine_load()}")
    inputs = [([catalogue], 0, catalogue.stem) for catalogue in originals]
    inputs.append((originals, JSON_MB, f"generated-{JSON_MB}mb"))
    for catalogues, megabytes, stem in inputs:
        original, translations = WORK / f"{stem}.en.json", WORK / f"{stem}.pl.json"
        catalogue = WORK / f"{stem}.json.po"
        if not catalogue.exists():
            generate_json(catalogues, original, translations, megabytes)
            json_catalogue(original, translations, catalogue)
        ours = [sys.executable, "-c", PAVIX_JSON, str(translations), str(original),
                str(WORK / "a.json")]  # fmt: skip
        peer = po2json(original, catalogue, WORK / "b.json")
        row(original.name, original, compared(ours, peer), "po2json")
    csv_rows()


def generate_csv(original: Path, translations: Path) -> None:
    with (
        original.open("w", encoding="utf-8") as out,
        translations.open("w", encoding="utf-8") as tr,
    ):
        out.write("id,en,pl\n")
        tr.write("id,en,pl\n")
        for row in range(CSV_ROWS):
            source = f'Source text number {row}, "quoted" in the sheet'
            line = f'msg.{row:07d},"{source.replace(chr(34), chr(34) * 2)}",'
            out.write(line + "\n")
            tr.write(line + (f"Tekst numer {row}\n" if row % 2 else "\n"))


def csv_rows() -> None:
    original = WORK / f"generated-{CSV_ROWS}-rows.csv"
    translations = WORK / f"generated-{CSV_ROWS}-rows.translations.csv"
    if not translations.exists():
        generate_csv(original, translations)
    runs = compared(
        [sys.executable, "-c", PAVIX_CSV, str(translations), str(original), str(WORK / "a.csv")],
        [sys.executable, "-c", CSV_MODULE, str(translations), str(original), str(WORK / "b.csv")],
    )
    if (WORK / "a.csv").read_bytes() != (WORK / "b.csv").read_bytes():
        sys.exit("the two merged sheets differ")
    print(f"CSV beside the csv module merge (target >= {CSV_TARGET_RATIO}); {machine_load()}")
    row(original.name, original, runs, "csv")


if __name__ == "__main__":
    main()
