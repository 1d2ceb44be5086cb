"""Importing PO, TMX and XLIFF files: `import_po`, `import_tmx`, `import_xliff` beside the peers.

Rows, per input, each pass in a fresh interpreter so its peak RSS is its own:
- pavix, bar on: the default eager import (`import_po(path)` and so on), the progress bar
  drawn on standard error (sent to /dev/null here, but drawn all the same);
- pavix, bar off: `progress=False`, the native whole-file path;
- pavix, placeholders off: the default import with `runtime_placeholders=False` and
  `inline_placeholders=False`, bar on;
- pavix, bar off, then a full walk of the units (each unit's id, source and targets read);
- pavix stream: `stream_po` / `stream_tmx` / `stream_xliff`, every unit taken and dropped;
- the peer a user would pick: polib for PO, translate-toolkit's TMX and XLIFF stores (whose
  units are built lazily, so each unit's source and target are read);
- lxml (TMX and XLIFF): a bare `lxml.etree.iterparse` pass over the file, elements cleared;
- floor: the time to build the same records alone from already-decoded values (the Data
  objects of the imported units built again by the native builder from their unit records,
  the benchmark pausing the collector); the import's time is printed as a multiple.
Each import row also prints the time of the first full `gc.collect()` after it, in the same
child (the collections a caller meets later walk whatever the import left tracked), as wall
time and as the process's CPU time, which a loaded machine inflates less.
Each row prints the target it is held to beside its figure: the default import at least 4x
polib for PO and translate-toolkit for TMX (3x translate-toolkit for XLIFF), its peak RSS
within 1.5x polib's, TMX and XLIFF no slower than lxml's pass, the first full collection after the
default import under 0.1 s, the default import within 1.5x the floor. The load average
(1 minute) is printed before and after each input's runs: on a shared machine the figures
move with it.
Every way runs PAVIX_BENCH_RUNS times (default 5), the ways alternating with the order reversed
every other round, each run a fresh interpreter; the rows print the median run and the range
of the runs, in wall seconds and in CPU seconds (all threads), which a loaded machine inflates
less.
Inputs: the corpus files, and files made by repeating the corpus units under fresh ids,
written to PAVIX_BENCH_TMP (default /tmp): a PO catalogue of PAVIX_BENCH_IMPORT_MB megabytes
(default 100), TMX and XLIFF files of PAVIX_BENCH_INTERCHANGE_MB megabytes (default 200).
With PAVIX_BENCH_IMPORT_HUGE_MB set (for example 1024), the streams also read files of that
size, to show their peak RSS does not follow the file size.
"""

import json
import os
import re
import resource
import statistics
import subprocess
import sys
import time
from pathlib import Path

from _measured_run import alternating_rounds, ratio_shown, sized, walk_document

SIZE_MB = sized(int(os.environ.get("PAVIX_BENCH_IMPORT_MB", "100")), 1)
INTERCHANGE_MB = sized(int(os.environ.get("PAVIX_BENCH_INTERCHANGE_MB", "200")), 1)
RUNS = sized(int(os.environ.get("PAVIX_BENCH_RUNS", "5")), 1)
HUGE_MB = sized(int(os.environ.get("PAVIX_BENCH_IMPORT_HUGE_MB", "0")), 2)
GENERATED_DIR = Path(os.environ.get("PAVIX_BENCH_TMP", "/tmp"))
# PAVIX_BENCH_FORMATS (comma-separated, default all three) limits the run to some formats.
FORMATS = tuple(os.environ.get("PAVIX_BENCH_FORMATS", "po,tmx,xliff").split(","))
# PAVIX_BENCH_WAYS (comma-separated) limits the ways run, for example "bar,off,peer,lxml"
# to leave out the slower rows; the default import (bar) always runs.
WAYS = os.environ.get("PAVIX_BENCH_WAYS", "")
# PAVIX_BENCH_CORPUS=0 leaves out the rows of the corpus files themselves.
CORPUS_ROWS = os.environ.get("PAVIX_BENCH_CORPUS", "1") != "0"
PEER = {"po": "polib", "tmx": "translate-toolkit", "xliff": "translate-toolkit"}
# The default import's target, in times the peer's speed.
TARGET_TIMES_PEER = {"po": 4.0, "tmx": 4.0, "xliff": 3.0}


def find_corpus() -> Path:
    for parent in Path(__file__).resolve().parents:
        if (parent / "shared" / "corpus").is_dir():
            return parent / "shared" / "corpus"
    sys.exit("no shared corpus found")


def corpus_files(fmt: str) -> list[Path]:
    folder = {"po": "po", "tmx": "tmx", "xliff": "xliff"}[fmt]
    pattern = {"po": "*.po", "tmx": "*.tmx", "xliff": "*.xlf"}[fmt]
    return sorted((find_corpus() / folder).glob(pattern))


# ---- generated inputs ------------------------------------------------------------------------


def _repeat(path: Path, megabytes: int, head: str, body: str, tail: str, fresh) -> None:
    target = megabytes * 1024 * 1024
    temporary = path.with_suffix(".partial")
    with temporary.open("w", encoding="utf-8") as out:
        out.write(head)
        written, repetition = 0, 0
        while written < target:
            block = fresh(body, repetition)
            out.write(block)
            written += len(block.encode("utf-8"))
            repetition += 1
        out.write(tail)
    temporary.rename(path)


def generate(fmt: str, path: Path, megabytes: int) -> None:
    """The corpus file of ``fmt`` repeated until ``megabytes``, each copy under fresh ids."""
    if fmt == "po":
        from po_reader import generate_catalogue  # the PO benchmark's catalogue, shared

        generate_catalogue(path, megabytes, corpus_files("po"))
        return
    text = corpus_files(fmt)[0].read_text(encoding="utf-8")
    start = text.index("<body>") + len("<body>")
    end = text.rindex("</body>")

    def fresh(body, n):
        return re.sub(r'(<(?:trans-unit|group)\b[^>]*?\bid=")', rf"\1r{n}-", body)

    _repeat(path, megabytes, text[:start], text[start:end], text[end:], fresh)


def generated(fmt: str, megabytes: int) -> Path:
    suffix = {"po": "po", "tmx": "tmx", "xliff": "xlf"}[fmt]
    # The PO file has the name the PO reader's benchmark gives it, so both share it.
    stem = "pavix-bench" if fmt == "po" else "pavix-bench-import"
    path = GENERATED_DIR / f"{stem}-{megabytes}mb.{suffix}"
    if not path.exists():
        print(f"generating {path} ...", flush=True)
        generate(fmt, path, megabytes)
    return path


# ---- one pass in a child interpreter ---------------------------------------------------------


def one_pass(fmt: str, way: str, paths: list[str]) -> dict:
    from pavix import importers

    kept = []  # the imported documents, alive when the collection after them is timed

    def read(path: str) -> int:
        if way in ("bar", "nobar", "off", "walk"):
            options = {}
            if way in ("nobar", "walk"):
                options["progress"] = False
            if way == "off":
                options.update(runtime_placeholders=False, inline_placeholders=False)
            kept.append(getattr(importers, f"import_{fmt}")(path, **options))
            if way == "walk":
                walk_document(kept[-1])
            return len(kept[-1].data)
        if way == "stream":
            stream = getattr(importers, f"stream_{fmt}")(path)
            return sum(1 for _ in stream.items)
        if way == "lxml":
            from lxml import etree

            count = 0
            for _event, element in etree.iterparse(path):
                element.clear()
                count += 1
            return count
        if way == "peer":
            if fmt == "po":
                import polib

                return len(polib.pofile(path))
            # translate-toolkit builds its units lazily over the element tree: the texts
            # are read here, as a user of the units would.
            if fmt == "tmx":
                from translate.storage import tmx

                store = tmx.tmxfile.parsefile(path)
            else:
                from translate.storage import xliff

                store = xliff.xlifffile.parsefile(path)
            return sum(1 for unit in store.units if (unit.source, unit.target))
        raise ValueError(way)

    if way == "floor":
        return floor_pass(fmt, paths)
    start, start_cpu = time.perf_counter(), time.process_time()
    count = sum(read(path) for path in paths)
    seconds, cpu_seconds = time.perf_counter() - start, time.process_time() - start_cpu
    rss_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    result = {"seconds": seconds, "cpu_seconds": cpu_seconds, "count": count, "rss_mb": rss_mb}
    if kept:
        import gc

        start, start_cpu = time.perf_counter(), time.process_time()
        gc.collect()
        result["collect_seconds"] = time.perf_counter() - start
        result["collect_cpu_seconds"] = time.process_time() - start_cpu
    return result


def floor_pass(fmt: str, paths: list[str]) -> dict:
    """Builds the Data objects of each file's units again, natively, from their records
    already decoded (the reader's own builder, in batches of 2048, collector paused)."""
    from _measured_run import rebuild_seconds

    from pavix import importers

    seconds, count = 0.0, 0
    for path in paths:
        units = list(getattr(importers, f"import_{fmt}")(path, progress=False).data.values())
        took, built = rebuild_seconds(units)
        seconds += took
        count += built
    rss_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    return {"seconds": seconds, "count": count, "rss_mb": rss_mb}


def run(fmt: str, way: str, paths: list[Path]) -> dict:
    with open(os.devnull, "w") as sink:
        out = subprocess.run(
            [sys.executable, __file__, "--one", fmt, way, *map(str, paths)],
            check=True,
            stdout=subprocess.PIPE,
            stderr=sink,
            text=True,
        ).stdout
    return json.loads(out.strip().splitlines()[-1])


def _median_run(measured: list[dict]) -> dict:
    """The run of median time (the lower middle one for an even count)."""
    ordered = sorted(measured, key=lambda result: result["seconds"])
    middle = statistics.median_low(result["seconds"] for result in ordered)
    return next(result for result in ordered if result["seconds"] == middle)


def load_average() -> str:
    return f"{os.getloadavg()[0]:.1f}"


def report(fmt: str, name: str, paths: list[Path]) -> None:
    mb = sum(p.stat().st_size for p in paths) / 1e6
    ways = (
        "bar",
        "nobar",
        "walk",
        "off",
        "stream",
        "peer",
        *(("lxml",) if fmt != "po" else ()),
        "floor",
    )
    if WAYS:
        ways = tuple(way for way in ways if way == "bar" or way in WAYS.split(","))
    load_before = load_average()
    # The ways take turns, the order reversed every other round; each keeps its whole result.
    kept: dict[str, list[dict]] = {way: [] for way in ways}

    def measured(way: str) -> float:
        kept[way].append(run(fmt, way, paths))
        return kept[way][-1]["seconds"]

    alternating_rounds({way: lambda way=way: measured(way) for way in ways}, RUNS)
    runs = kept
    results = {way: _median_run(measured) for way, measured in runs.items()}
    print(
        f"{fmt.upper()} {name} ({mb:.1f} MB, {results['bar']['count']} units, median of {RUNS}, "
        f"load average {load_before} before, {load_average()} after)"
    )
    peer = results["peer"]["seconds"] if "peer" in results else None
    labels = {
        "bar": f"import_{fmt} (bar on)",
        "nobar": f"import_{fmt} (bar off)",
        "walk": f"import_{fmt} + full walk",
        "off": f"import_{fmt} (placeholders off)",
        "stream": f"stream_{fmt}",
        "peer": PEER[fmt],
        "lxml": "lxml iterparse",
        "floor": "floor (records alone)",
    }
    seconds = {way: [each["seconds"] for each in measured] for way, measured in runs.items()}
    # The floor is timed inside its child; every other way's CPU seconds are its process's.
    cpu = {
        way: [each["cpu_seconds"] for each in measured]
        for way, measured in runs.items()
        if way != "floor"
    }
    for way, result in results.items():
        times = seconds[way]
        ratio = f"  {ratio_shown(times, seconds['peer'])} the peer" if peer else ""
        if peer and way in cpu:
            ratio += f" (CPU {ratio_shown(cpu[way], cpu['peer'])})"
        ratio += (
            f"  median {statistics.median(times):.3f} s range {min(times):.3f}-{max(times):.3f} s"
        )
        if way in cpu:
            spent = cpu[way]
            ratio += (
                f", CPU median {statistics.median(spent):.3f} s"
                f" range {min(spent):.3f}-{max(spent):.3f} s"
            )
        collect = result.get("collect_seconds")
        collected = ""
        if collect is not None:
            collected = f"  gc.collect {collect:6.3f} s ({result['collect_cpu_seconds']:.3f} s CPU)"
        print(
            f"  {labels[way]:32} {result['seconds']:8.3f} s {mb / result['seconds']:8.1f} MB/s"
            f"  peak RSS {result['rss_mb']:6.0f} MB{ratio}{collected}"
        )
    default = results["bar"]
    print(f"  targets: import_{fmt} (bar on)")
    if peer:
        wanted = TARGET_TIMES_PEER[fmt]
        shown = ratio_shown(seconds["bar"], seconds["peer"])
        shown_cpu = ratio_shown(cpu["bar"], cpu["peer"])
        print(f"           {shown} the peer, CPU {shown_cpu} (target >= {wanted:.1f}x)")
        if fmt == "po":
            rss = default["rss_mb"] / results["peer"]["rss_mb"]
            print(f"           peak RSS {rss:.2f}x polib's (target <= 1.5x)")
    if "lxml" in results:
        shown = ratio_shown(seconds["bar"], seconds["lxml"])
        print(f"           {shown} lxml's pass (target >= 1.0x)")
    print(f"           first gc.collect {default['collect_seconds']:.3f} s (target < 0.1 s)")
    if "floor" in results:
        floor = results["floor"]["seconds"]
        print(f"           {default['seconds'] / floor:.2f}x the floor (target <= 1.5x)")


def main() -> None:
    for fmt in FORMATS:
        corpus = corpus_files(fmt)
        if CORPUS_ROWS:
            report(fmt, f"corpus, {len(corpus)} file(s)", corpus)
        big = generated(fmt, SIZE_MB if fmt == "po" else INTERCHANGE_MB)
        report(fmt, big.name, [big])
    if HUGE_MB:
        print(f"stream peak RSS, {SIZE_MB} MB against {HUGE_MB} MB inputs:")
        for fmt in FORMATS:
            for size in (SIZE_MB, HUGE_MB):
                path = generated(fmt, size)
                result = run(fmt, "stream", [path])
                print(
                    f"  stream_{fmt:6} {path.name:34} {result['count']:9} units "
                    f"{result['seconds']:7.1f} s  peak RSS {result['rss_mb']:5.0f} MB"
                )


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "--one":
        fmt, way, *paths = sys.argv[2:]
        print(json.dumps(one_pass(fmt, way, paths)))
    else:
        main()
