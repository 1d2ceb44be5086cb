"""Reading PO catalogues: PoExtractor beside polib, on the same files in one run.

Rows, each pass in a fresh interpreter so that its peak RSS is its own:
- polib: ``polib.pofile(path)`` (every entry a POEntry, the whole catalogue in memory), what
  a user writes without pavix;
- PoExtractor.extract with the placeholder projection off: the reader itself (tokenizer,
  header, unit ids, one Data per unit), every unit read; target: at least 10x polib;
- PoExtractor.extract with the default projection on, for reference.
Inputs: the corpus catalogues (all of them, one after the other), and a generated catalogue
of PAVIX_BENCH_PO_MB megabytes (default 100): the corpus entries repeated, every repetition
under its own msgctxt (so every id is numbered and the id registry moves to its disk spool).
A tenth of that catalogue is read too, to show that the extractor's peak RSS does not grow
with the file. Generated files go to the system temporary directory and are reused. The ways
of an input alternate, the order reversed every other round, three rounds; printed: the median
and range of each, the ratio of the medians and each one's peak RSS.
"""

import os
import statistics
import sys
import tempfile
from pathlib import Path

from _corpus import corpus_dir
from _measured_run import (
    child_rounds,
    comparison_line,
    ensure_generated,
    machine_load,
    median_line,
    peak_of,
    print_measurement,
    seconds_of,
    sized,
    started,
)
from po_reader import generate_catalogue  # the PO benchmarks read the same catalogue

SIZE_MB = sized(int(os.environ.get("PAVIX_BENCH_PO_MB", "100")), 2)
ROUNDS = sized(3, 1)


def corpus_catalogues() -> list[Path]:
    return sorted((corpus_dir() / "po").glob("*.po"))


def generate(path: Path, megabytes: int) -> None:
    generate_catalogue(path, megabytes, corpus_catalogues())


def generated(megabytes: int) -> Path:
    path = Path(tempfile.gettempdir()) / f"pavix-bench-po-extraction-{megabytes}mb.po"
    return ensure_generated(path, generate, megabytes)


def measure(way: str, target: str) -> None:
    """Runs one way of reading in this process; prints units, seconds and peak RSS."""
    paths = [str(p) for p in corpus_catalogues()] if target == "corpus" else [target]
    import polib

    from pavix.parsers.po import PoExtractor

    start = started()
    units = 0
    for path in paths:
        if way == "polib":
            units += len(polib.pofile(path))
        else:
            keywords = (
                {}
                if way == "projected"
                else {"runtime_placeholders": False, "inline_placeholders": False}
            )
            units += sum(1 for _ in PoExtractor(path).extract(**keywords))
    print_measurement(units, start)


def size_mb(target: str) -> float:
    paths = corpus_catalogues() if target == "corpus" else [Path(target)]
    return sum(p.stat().st_size for p in paths) / 1e6


def main() -> None:
    inputs = [("corpus", "corpus"), (f"{SIZE_MB} MB catalogue", str(generated(SIZE_MB)))]
    tenth = max(1, SIZE_MB // 10)
    small = (f"{tenth} MB catalogue", str(generated(tenth)))
    ways = {"no projection": "raw", "default projection": "projected", "polib": "polib"}
    for label, target in inputs:
        megabytes = size_mb(target)
        results = child_rounds(
            __file__, {name: (way, target) for name, way in ways.items()}, ROUNDS
        )
        seconds = seconds_of(results)
        print(f"{label} ({megabytes:.1f} MB), {ROUNDS} rounds; {machine_load()}", flush=True)
        for name in ("no projection", "default projection"):
            line = comparison_line(
                f"  PoExtractor, {name}",
                seconds[name],
                seconds["polib"],
                "polib",
                ">= 10x" if name == "no projection" else "",
            )
            rate = megabytes / statistics.median(seconds[name])
            print(f"{line}; {rate:.0f} MB/s", flush=True)
        peaks = ", ".join(f"{name} {peak_of(runs):.0f}" for name, runs in results.items())
        units = {name: runs[-1]["units"] for name, runs in results.items()}
        print(f"  units: {units}; peak RSS MB: {peaks}", flush=True)
    label, target = small
    results = child_rounds(__file__, {"raw": ("raw", target)}, ROUNDS)
    row = median_line(f"{label}, PoExtractor, no projection", seconds_of(results)["raw"])
    print(f"{row}, peak RSS {peak_of(results['raw']):.0f} MB", flush=True)


if __name__ == "__main__":
    if len(sys.argv) == 3:
        measure(sys.argv[1], sys.argv[2])
    else:
        main()
