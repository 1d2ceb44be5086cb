"""PO reading: `PoReader` beside polib and Babel's `read_po`, on the same files in one run.

Rows, per input, each pass in a fresh process so its peak RSS is its own:
- pavix PoReader: `PoReader(path).read_batch(2048)` until the end, as the import pipeline
  calls it (every unit a `Data` object; each batch dropped after it is counted);
- polib: `polib.pofile(path)` (every entry a POEntry, the whole catalogue in memory);
- Babel: `babel.messages.pofile.read_po` (a Catalog of Messages).
Inputs: the corpus PO catalogues and a generated catalogue of PAVIX_BENCH_PO_MB megabytes
(default 100): the corpus entries repeated, each repetition under its own msgctxt, written
to /tmp. The large catalogue is also read with batch sizes 256 and 16384, and a tenth of it
with 2048, to show that the reader's memory follows the batch size, not the file size.
The readers alternate, the order reversed every other round (five rounds on the corpus, three
on the generated catalogue), each run a fresh process; prints the median and range of each,
PoReader beside the fastest peer with the ratio of the medians, MB/s and peak RSS.
"""

import json
import os
import resource
import statistics
import subprocess
import sys
import time
from pathlib import Path

from _corpus import corpus_dir
from _measured_run import alternating_rounds, comparison_line_fastest, machine_load, shown, sized

SIZE_MB = sized(int(os.environ.get("PAVIX_BENCH_PO_MB", "100")), 2)
GENERATED_DIR = Path(os.environ.get("PAVIX_BENCH_TMP", "/tmp"))
ROUNDS = sized(3, 1)
CORPUS_ROUNDS = sized(5, 1)
CONTEXT_MARK = "@@pavix-bench-context@@"


def generate_catalogue(path: Path, megabytes: int, sources: list[Path]) -> None:
    """Corpus entries repeated until `megabytes`, each repetition with a distinct msgctxt."""
    import polib

    header = polib.pofile(str(sources[0])).metadata
    templates = []
    for source in sources:
        for entry in polib.pofile(str(source), wrapwidth=0):
            if entry.obsolete or not entry.msgid:
                continue
            original = entry.msgctxt
            entry.msgctxt = CONTEXT_MARK + ("|" + original if original else "")
            templates.append(entry.__unicode__(wrapwidth=0))
    target = megabytes * 1024 * 1024
    temporary = path.with_suffix(".partial")
    with temporary.open("w", encoding="utf-8") as out:
        out.write('msgid ""\nmsgstr ""\n')
        for key, value in header.items():
            out.write(f'"{key}: {value}\\n"\n')
        written = 0
        repetition = 0
        while written < target:
            context = f"r{repetition}"
            for template in templates:
                block = "\n" + template.replace(CONTEXT_MARK, context)
                out.write(block)
                written += len(block.encode("utf-8"))
            repetition += 1
    temporary.rename(path)


def one_pass(tool: str, paths: list[str], batch_size: int, repeat: int) -> dict:
    """Runs in the child: reads `paths` `repeat` times; the best total time, items built."""
    import polib
    from babel.messages.pofile import read_po
    from pavix._nativeformat import PoReader

    from pavix.data import structure  # noqa: F401  (the classes every batch builds)

    def read(path: str) -> int:
        if tool == "pavix":
            reader = PoReader(path)
            count = 0
            while batch := reader.read_batch(batch_size):
                count += len(batch)
            return count
        if tool == "polib":
            return len(polib.pofile(path))
        if tool == "babel":
            with open(path, "rb") as f:
                return len(read_po(f))
        if tool == "baseline":
            return 0
        raise ValueError(tool)

    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        count = sum(read(path) for path in paths)
        seconds = time.perf_counter() - start
        best = seconds if best is None else min(best, seconds)
    rss_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    return {"seconds": best, "count": count, "rss_mb": rss_mb}


def run(tool: str, paths: list[Path], batch_size: int = 2048, repeat: int = 1) -> dict:
    out = subprocess.run(
        [sys.executable, __file__, "--one", tool, str(batch_size), str(repeat), *map(str, paths)],
        check=True,
        capture_output=True,
        text=True,
    ).stdout
    return json.loads(out)


def alternating_runs(ways: dict[str, tuple], rounds: int) -> dict[str, list[dict]]:
    """Each way (label to the arguments of ``run``) once per round in a fresh process, the
    order reversed every other round; every run's result, by label."""
    kept = {label: [] for label in ways}

    def measured(label: str) -> float:
        kept[label].append(run(*ways[label]))
        return kept[label][-1]["seconds"]

    alternating_rounds({label: lambda label=label: measured(label) for label in ways}, rounds)
    return kept


def report(name: str, paths: list[Path], rounds: int) -> None:
    mb = sum(p.stat().st_size for p in paths) / 1e6
    tools = {"pavix PoReader": "pavix", "polib": "polib", "Babel read_po": "babel"}
    kept = alternating_runs({label: (tool, paths) for label, tool in tools.items()}, rounds)
    seconds = {label: [result["seconds"] for result in runs] for label, runs in kept.items()}
    count = kept["pavix PoReader"][0]["count"]
    print(f"{name} ({mb:.1f} MB, {count} units, {rounds} rounds; {machine_load()})")
    line = comparison_line_fastest(
        "  PoReader", seconds, "pavix PoReader", ["polib", "Babel read_po"]
    )
    print(line)
    for label, runs in kept.items():
        rate = mb / statistics.median(seconds[label])
        peak = max(result["rss_mb"] for result in runs)
        print(f"  {label:15} {rate:8.1f} MB/s  peak RSS {peak:7.0f} MB")


def main() -> None:
    corpus = sorted((corpus_dir() / "po").glob("*.po"))
    generated = GENERATED_DIR / f"pavix-bench-{SIZE_MB}mb.po"
    tenth = GENERATED_DIR / f"pavix-bench-{max(1, SIZE_MB // 10)}mb.po"
    for path, size in ((generated, SIZE_MB), (tenth, max(1, SIZE_MB // 10))):
        if not path.exists():
            generate_catalogue(path, size, corpus)
    baseline = run("baseline", [])
    print(f"interpreter with the three readers imported: peak RSS {baseline['rss_mb']:.0f} MB")
    report(f"corpus, {len(corpus)} catalogues", corpus, CORPUS_ROUNDS)
    report(generated.name, [generated], ROUNDS)
    print("PoReader memory by batch size and file size:")
    sizes = ((tenth, 2048), (generated, 256), (generated, 2048), (generated, 16384))
    kept = alternating_runs(
        {f"{path.name:24} batch {size:5}": ("pavix", [path], size) for path, size in sizes},
        ROUNDS,
    )
    for label, runs in kept.items():
        peak = max(result["rss_mb"] for result in runs)
        times = [result["seconds"] for result in runs]
        print(f"  {label}  {shown(times)}  peak RSS {peak:5.0f} MB")


if __name__ == "__main__":
    if len(sys.argv) >= 5 and sys.argv[1] == "--one":
        tool, batch_size, repeat, *paths = sys.argv[2:]
        print(json.dumps(one_pass(tool, paths, int(batch_size), int(repeat))))
    else:
        main()
