"""Interchange files (.pavix): writing and reading back a million units.

In one run, each step in a fresh interpreter so that its peak RSS is its own:
1. PavixWriter writes N units (about 200 bytes each, about 200 MB for 1M): MB/s, peak RSS.
2. PavixReader reads them back in batches of 16384 Data objects: MB/s, peak RSS, for N/4 and
   N units (RSS should not grow with N).
3. The same document as a JSON dump built with `json` from the same records, read with
   json.load, the way a user without pavix would load it: MB/s and peak RSS (target: the
   reader at least 10x faster).
An extra row reads the N units through read_target_batch for a locale no unit has, with
include_missing=False: the whole file is decoded but no Python object is made, so the
difference to the read_batch row is what building the (id, Data) pairs costs.

The writes, then the reads, alternate (the order reversed every other round), three rounds;
printed: the median and range of each, and the ratio of the reader's median to json.load's.
Files go to the system temporary directory. PAVIX_BENCH_UNITS changes N (default 1000000).
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

from _measured_run import alternating_rounds, comparison_line, machine_load, shown, sized

UNITS = sized(int(os.environ.get("PAVIX_BENCH_UNITS", "1000000")), 2000)
TMP = Path(tempfile.gettempdir())
ROUNDS = sized(3, 1)

COMMON = """
import resource, sys, time
from pavix import _nativeformat as native
from pavix.data.structure import Data, TranslationStatus

def record(i):
    return Data(
        f"Open the file report-{i}.txt in the editor and save it",
        f"Ouvrez le fichier report-{i}.txt dans l'\\u00e9diteur",
        status=TranslationStatus.TRANSLATED,
        extensions={"x-context": "menu"},
    )

def report(**values):
    values["rss_mb"] = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(repr(values))
"""

WRITE = (
    COMMON
    + """
path, count = sys.argv[1], int(sys.argv[2])
start = time.perf_counter()
writer = native.PavixWriter(path, "en", "fr", [], "0.1", "", "", None, None, [], {})
for i in range(count):
    writer.write(f"u{i:07d}", record(i))
writer.close()
report(seconds=time.perf_counter() - start)
"""
)

# A whole read through the public reader; `{batch}` is the call that takes each batch.
READ_WITH = (
    COMMON
    + """
path = sys.argv[1]
start = time.perf_counter()
reader = native.PavixReader(path)
count = 0
while batch := reader.{batch}:
    count += len(batch)
reader.close()
report(seconds=time.perf_counter() - start, units=count)
"""
)
READ = READ_WITH.replace("{batch}", "read_batch(16384)")
# A locale no unit has, in the file's own target locale (fr), where a unit's target speaks
# for fr alone: every unit is decoded, and no object is built.
DECODE_ONLY = READ_WITH.replace(
    "{batch}", 'read_target_batch("zz", "fr", include_missing=False, batch_size=16384)'
)

JSON_LOAD = """
import json, resource, sys, time
start = time.perf_counter()
with open(sys.argv[1], encoding="utf-8") as handle:
    document = json.load(handle)
seconds = time.perf_counter() - start
print(repr({"seconds": seconds, "units": len(document["data"]),
            "rss_mb": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024}))
"""


def run(script, *args):
    out = subprocess.run(
        [sys.executable, "-c", script, *map(str, args)], check=True, capture_output=True, text=True
    ).stdout
    return eval(out.strip().splitlines()[-1])  # noqa: S307 - our own child's repr of a dict


def json_dump(path, count):
    """The same records as the document dump a user would build with json."""
    unit = {
        "target": None,
        "targets": {},
        "plural": None,
        "tags": None,
        "meta": {},
        "status": "translated",
        "comments": [],
        "previous_context": None,
        "next_context": None,
    }
    with open(path, "w", encoding="utf-8") as out:
        out.write('{"source_locale": "en", "target_locale": "fr", "data": {')
        for i in range(count):
            body = dict(
                unit,
                source=f"Open the file report-{i}.txt in the editor and save it",
                target=f"Ouvrez le fichier report-{i}.txt dans l'\u00e9diteur",
                extensions={"x-context": "menu"},
            )
            out.write(
                ("" if i == 0 else ", ")
                + json.dumps(f"u{i:07d}")
                + ": "
                + json.dumps(body, ensure_ascii=False)
            )
        out.write("}}")


def main():
    quarter = TMP / "pavix-bench-quarter.pavix"
    full = TMP / "pavix-bench-full.pavix"
    dump = TMP / "pavix-bench-full.json"
    kept = {}

    def way(label, script, *args):
        kept[label] = []

        def measured():
            kept[label].append(run(script, *args))
            return kept[label][-1]["seconds"]

        return measured

    writes = alternating_rounds({"write": way("write", WRITE, full, UNITS)}, ROUNDS)["write"]
    run(WRITE, quarter, UNITS // 4)
    json_dump(dump, UNITS)
    reads = alternating_rounds(
        {
            "read_batch": way("read_batch", READ, full),
            "json.load": way("json.load", JSON_LOAD, dump),
            "decoding only": way("decoding only", DECODE_ONLY, full),
            "read_batch, quarter": way("read_batch, quarter", READ, quarter),
        },
        ROUNDS,
    )
    assert all(result["units"] == UNITS for result in kept["read_batch"] + kept["json.load"])
    assert all(result["units"] == 0 for result in kept["decoding only"])
    size = full.stat().st_size / 1e6
    rows = [
        ("PavixWriter.write", UNITS, size, writes, "write"),
        (
            "PavixReader.read_batch",
            UNITS // 4,
            quarter.stat().st_size / 1e6,
            reads["read_batch, quarter"],
            "read_batch, quarter",
        ),
        ("PavixReader.read_batch", UNITS, size, reads["read_batch"], "read_batch"),
        ("  decoding only, no objects", UNITS, size, reads["decoding only"], "decoding only"),
        (
            "json.load (JSON dump)",
            UNITS,
            dump.stat().st_size / 1e6,
            reads["json.load"],
            "json.load",
        ),
    ]
    print(f"{ROUNDS} rounds, the ways alternating; {machine_load()}")
    print(
        f"{'operation':28} {'units':>9} {'file MB':>9} {'seconds [range]':>20} {'MB/s':>8} "
        f"{'RSS MB':>8}"
    )
    for name, count, megabytes, seconds, label in rows:
        rss = max(result["rss_mb"] for result in kept[label])
        print(
            f"{name:28} {count:9d} {megabytes:9.1f} {shown(seconds):>20} "
            f"{megabytes / statistics.median(seconds):8.1f} {rss:8.1f}"
        )
    print(
        comparison_line("reading", reads["read_batch"], reads["json.load"], "json.load")
        + " (the reader also builds every Data object; json.load only builds dicts)"
    )
    per_unit = 1e6 / UNITS
    read, decoded = (
        statistics.median(reads["read_batch"]),
        statistics.median(reads["decoding only"]),
    )
    loaded = statistics.median(reads["json.load"])
    print(
        f"per unit (medians): read_batch {read * per_unit:.2f} us "
        f"(decoding {decoded * per_unit:.2f} us, building the pairs "
        f"{(read - decoded) * per_unit:.2f} us), "
        f"json.load {loaded * per_unit:.2f} us"
    )
    for path in (quarter, full, dump):
        path.unlink()


if __name__ == "__main__":
    main()
