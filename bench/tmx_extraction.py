"""TMX reading through the public reader, beside translate-toolkit's TMX store, in one run.

Inputs: a generated CAT-tool-shaped TMX (every unit has dates, ids, usage, properties, a note
and inline codes, so every unit takes the complex path; 200 MB by default, PAVIX_BENCH_TMX_MB
changes it) and the corpus TMX files. Ways, each in a fresh interpreter:
- pavix: `TmxExtractor(path).extract()` in full mode (the default), every unit consumed;
- pavix-noph: the same with the placeholder projection switched off (the reader alone);
- toolkit: translate-toolkit's `tmxfile` parsed from the file, every unit's source and
  target read (the peer a user would pick);
- parallel-1 / parallel-4: `extract_tmx_parallel` with 1 and 4 workers, tags rendered;
- parallel-4-noph: 4 workers with nothing to project (what the pool's batches cost the
  reading thread, beside pavix-noph).
Targets: pavix at least 10x the toolkit; a visible speed-up with 4 workers. The ways alternate,
the order reversed every other round, three rounds; printed: the median and range of each and
the ratios of the medians.
"""

import os
import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _corpus import corpus_dir  # noqa: E402
from _measured_run import (  # noqa: E402
    child_rounds,
    comparison_line,
    ensure_generated,
    machine_load,
    peak_of,
    print_measurement,
    seconds_of,
    shown,
    sized,
    started,
)

SIZE_MB = sized(int(os.environ.get("PAVIX_BENCH_TMX_MB", "200")), 1)
ROUNDS = sized(3, 1)
WAYS = ["pavix", "pavix-noph", "toolkit", "parallel-1", "parallel-4", "parallel-4-noph"]
WORDS = "the of translation memory unit file segment value number text open save".split()


def generate_cat_tmx(path: Path, megabytes: int) -> None:
    target = megabytes * 1024 * 1024
    with path.open("w", encoding="utf-8") as out:
        out.write(
            '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header '
            'creationtool="BenchCAT" creationtoolversion="1" srclang="en-US" adminlang="en-US" '
            'datatype="xml" segtype="sentence" o-tmf="cat"/>\n<body>\n'
        )
        written = 0
        n = 0
        while written < target:
            words = " ".join(WORDS[(n + k) % len(WORDS)] for k in range(4 + n % 14))
            unit = (
                f'<tu tuid="u{n}" creationdate="20240101T101010Z" creationid="translator" '
                f'changedate="20240202T020202Z" changeid="reviewer" '
                f'lastusagedate="20240303T030303Z" usagecount="{n % 9}">'
                f'<prop type="x-status">{"approved" if n % 3 else "translated"}</prop>'
                f'<prop type="x-project">Project {n % 5}</prop>'
                f'<prop type="x-Client">Client {n % 11}</prop>'
                f"<note>Checked in review {n % 13}</note>\n"
                f'<tuv xml:lang="en-US"><seg>Open {words} <bpt i="1">&lt;b&gt;</bpt>{n}'
                f'<ept i="1">&lt;/b&gt;</ept> now <ph x="2">{{0}}</ph>.</seg></tuv>\n'
                f'<tuv xml:lang="de-DE"><seg>Öffne {words} <bpt i="1">&lt;b&gt;</bpt>{n}'
                f'<ept i="1">&lt;/b&gt;</ept> jetzt <ph x="2">{{0}}</ph>.</seg></tuv></tu>\n'
            )
            out.write(unit)
            written += len(unit.encode("utf-8"))
            n += 1
        out.write("</body></tmx>\n")


def measure(way: str, path: Path) -> None:
    start = started()
    units = 0
    if way == "pavix":
        from pavix.parsers.tmx.extraction import TmxExtractor

        for _ in TmxExtractor(path).extract():
            units += 1
    elif way == "pavix-noph":
        from pavix.parsers.tmx.extraction import TmxExtractor

        extractor = TmxExtractor(path)
        for _ in extractor.extract(runtime_placeholders=False, inline_placeholders=False):
            units += 1
    elif way == "toolkit":
        from translate.storage.tmx import tmxfile

        with path.open("rb") as handle:
            store = tmxfile.parsefile(handle)
        for unit in store.units:
            _ = (unit.source, unit.target, unit.getnotes())
            units += 1
    elif way == "parallel-4-noph":
        from pavix.parsers.tmx.parallel import TmxParallelOptions, extract_tmx_parallel

        options = TmxParallelOptions(workers=4)
        for _ in extract_tmx_parallel(
            path, options=options, runtime_placeholders=False, inline_placeholders=False
        ):
            units += 1
    elif way.startswith("parallel-"):
        from pavix.parsers.tmx.parallel import TmxParallelOptions, extract_tmx_parallel

        options = TmxParallelOptions(workers=int(way.split("-")[1]))
        for _ in extract_tmx_parallel(path, options=options, include_tags=True):
            units += 1
    else:
        raise SystemExit(f"unknown way {way}")
    print_measurement(units, start)


def report(path: Path, ways: list[str]) -> None:
    size_mb = path.stat().st_size / 1e6
    results = child_rounds(__file__, {way: (way, path) for way in ways}, ROUNDS)
    seconds = seconds_of(results)
    print(f"{path.name} ({size_mb:.1f} MB), {ROUNDS} rounds; {machine_load()}")
    for way, runs in results.items():
        rate = size_mb / statistics.median(seconds[way])
        print(
            f"  {way:15} {runs[-1]['units']:>9} units {shown(seconds[way]):>22} "
            f"{rate:7.1f} MB/s  peak RSS {peak_of(runs):.0f} MB"
        )
    if "toolkit" in results:
        for ours in ("pavix", "pavix-noph"):
            target = ">= 10x" if ours == "pavix" else ""
            line = comparison_line(
                ours, seconds[ours], seconds["toolkit"], "translate-toolkit", target
            )
            print(f"  {line}")
    if "parallel-4" in results:
        line = comparison_line(
            "4 workers",
            seconds["parallel-4"],
            seconds["parallel-1"],
            "1 worker",
            ours_label="parallel-4",
        )
        print(f"  {line}")
    if "parallel-4-noph" in results:
        line = comparison_line(
            "4 workers without projection",
            seconds["parallel-4-noph"],
            seconds["pavix-noph"],
            "pavix-noph",
            ours_label="parallel-4-noph",
        )
        print(f"  {line}")


def main() -> None:
    for path in sorted((corpus_dir() / "tmx").glob("*.tmx")):
        report(path, WAYS)
    generated = Path(tempfile.gettempdir()) / f"pavix-bench-cat-{SIZE_MB}mb.tmx"
    ensure_generated(generated, generate_cat_tmx, SIZE_MB)
    report(generated, WAYS)


if __name__ == "__main__":
    if len(sys.argv) == 3:
        measure(sys.argv[1], Path(sys.argv[2]))
    else:
        main()
