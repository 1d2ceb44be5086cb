"""TMX/XLIFF reading: the native record reader beside lxml and translate-toolkit.

Rows, in one run, per input:
- pavix Reader: `pavix._nativeformat.Reader(path, format).read_batch(16384)` until the end, as
  the package's extractors call it (record tuples built);
- pavix tokenizer: a bare pass of the native XML tokenizer (engine only);
- pavix record reader: every unit as a record in batches of 256 (engine only; the `Reader`
  class of `_nativeformat` wraps exactly this);
- lxml iterparse: a bare `lxml.etree.iterparse` pass that clears each element and builds
  nothing;
- translate-toolkit: its TMX/XLIFF store parsing the file (small inputs only, it holds the
  whole tree).
Inputs: the corpus TMX/XLIFF and a generated TMX of PAVIX_BENCH_TMX_MB megabytes (default
200; 1024 for the 1 GB figure). The Reader, lxml and translate-toolkit alternate, the order
reversed every other round (five rounds, one above 50 MB); prints the Reader's median and range
beside the fastest peer's with the ratio of the medians, MB/s, peak RSS (the Reader's from a
pass in an interpreter of its own) and the engine's own passes.
"""

import json
import os
import random
import statistics
import subprocess
import sys
import time
from pathlib import Path

from lxml import etree
from pavix._nativeformat import Reader

sys.path.insert(0, str(Path(__file__).resolve().parent))

from _corpus import corpus_dir  # noqa: E402
from _measured_run import (  # noqa: E402
    alternating_rounds,
    comparison_line_fastest,
    machine_load,
    print_measurement,
    readable_scale,
    run_measured,
    sized,
    started,
)

REPO = Path(__file__).resolve().parents[1]
SIZE_MB = sized(int(os.environ.get("PAVIX_BENCH_TMX_MB", "200")), 1)
GENERATED = Path(os.environ.get("PAVIX_BENCH_TMP", REPO / "build"))


def bench_tool() -> Path:
    build = REPO / "build" / "cpp-tests"
    cmake = REPO / ".venv" / "bin" / "cmake"
    subprocess.run(
        [
            str(cmake),
            "-S",
            str(REPO),
            "-B",
            str(build),
            "-G",
            "Ninja",
            "-DPAVIX_BUILD_EXTENSIONS=OFF",
            "-DPAVIX_BUILD_CPP_TESTS=ON",
        ],
        check=True,
        stdout=subprocess.DEVNULL,
    )
    subprocess.run(
        [str(cmake), "--build", str(build), "--target", "xml_reader_bench"],
        check=True,
        stdout=subprocess.DEVNULL,
    )
    return build / "tests" / "cpp" / "xml_reader_bench"


def generate_tmx(path: Path, megabytes: int) -> None:
    rng = random.Random(7)
    words = "the of translation memory unit file segment value number text open save".split()
    target = megabytes * 1024 * 1024
    with path.open("w", encoding="utf-8") as out:
        out.write(
            '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header '
            'srclang="en" creationtool="bench" segtype="sentence" o-tmf="x" '
            'adminlang="en" datatype="plaintext"/>\n<body>\n'
        )
        written = 0
        i = 0
        while written < target:
            source = " ".join(rng.choice(words) for _ in range(rng.randint(4, 18)))
            unit = (
                f'<tu tuid="u{i}"><tuv xml:lang="en"><seg>{source} &amp; {i}</seg></tuv>'
                f'<tuv xml:lang="pl"><seg>Zażółć {source[::-1]} {i}</seg></tuv></tu>\n'
            )
            out.write(unit)
            written += len(unit)
            i += 1
        out.write("</body></tmx>\n")


def lxml_pass(path: Path) -> float:
    start = time.perf_counter()
    for _, element in etree.iterparse(str(path), events=("end",)):
        element.clear()
    return time.perf_counter() - start


def reader_pass(path: Path, fmt: str) -> float:
    start = time.perf_counter()
    reader = Reader(str(path), fmt)
    while reader.read_batch(16384):
        pass
    return time.perf_counter() - start


def measure_reader(fmt: str, path: Path) -> None:
    """One Reader pass in this (child) interpreter, so the peak RSS printed is the Reader's."""
    start = started()
    reader = Reader(str(path), fmt)
    units = 0
    while batch := reader.read_batch(16384):
        units += len(batch)
    print_measurement(units, start)


def toolkit_pass(path: Path, fmt: str) -> float:
    if fmt == "tmx":
        from translate.storage.tmx import tmxfile as store
    else:
        from translate.storage.xliff import xlifffile as store
    start = time.perf_counter()
    with path.open("rb") as f:
        parsed = store.parsefile(f)
    units = [(u.source, u.target) for u in parsed.units]
    assert units
    return time.perf_counter() - start


def main() -> None:
    tool = bench_tool()
    corpus = corpus_dir()
    generated = GENERATED / f"bench-{SIZE_MB}mb.tmx"
    if not generated.exists():
        generate_tmx(generated, SIZE_MB)
    inputs = [(p, "tmx") for p in sorted((corpus / "tmx").glob("*.tmx"))]
    inputs += [(p, "xliff") for p in sorted((corpus / "xliff").glob("*.xlf"))]
    inputs.append((generated, "tmx"))
    for path, fmt in inputs:
        mb = path.stat().st_size / 1e6
        out = subprocess.run(
            [str(tool), fmt, "full", str(path)], check=True, capture_output=True, text=True
        ).stdout
        native = json.loads(out)
        reader_rss = run_measured(__file__, fmt, path)["peak_mb"]
        ways = {
            "pavix Reader": lambda path=path, fmt=fmt: reader_pass(path, fmt),
            "lxml iterparse": lambda path=path: lxml_pass(path),
        }
        if mb < 20:
            ways["translate-toolkit"] = lambda path=path, fmt=fmt: toolkit_pass(path, fmt)
        rounds = sized(1 if mb > 50 else 5, 1)
        seconds = alternating_rounds(ways, rounds)
        print(
            f"{path.name} ({mb:.1f} MB, {native['records']} units, {native['complex']} complex, "
            f"{rounds} rounds; {machine_load()})"
        )
        peers = [way for way in ways if way != "pavix Reader"]
        scale, unit = readable_scale(seconds)
        line = comparison_line_fastest(
            "  pavix Reader", seconds, "pavix Reader", peers, "", scale, unit
        )
        print(line)
        reader_s = statistics.median(seconds["pavix Reader"])
        print(
            f"  pavix Reader         {mb / reader_s:8.1f} MB/s  peak RSS "
            f"{reader_rss:.0f} MB (a pass in its own interpreter)"
        )
        print(
            f"  pavix tokenizer      {native['tokenize_s']:8.3f} s "
            f"{mb / native['tokenize_s']:8.1f} MB/s"
        )
        print(
            f"  pavix record reader  {native['read_s']:8.3f} s "
            f"{mb / native['read_s']:8.1f} MB/s  peak RSS {native['max_rss_kb'] / 1024:.0f} MB"
        )


if __name__ == "__main__":
    if len(sys.argv) == 3:
        measure_reader(sys.argv[1], Path(sys.argv[2]))
    else:
        main()
