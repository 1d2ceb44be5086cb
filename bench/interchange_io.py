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

Files go to the system temporary directory. PAVIX_BENCH_UNITS changes N (default 1000000).
"""

import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

UNITS = int(os.environ.get("PAVIX_BENCH_UNITS", "1000000"))
TMP = Path(tempfile.gettempdir())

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
# A locale no unit has: every unit is decoded, and no object is built.
DECODE_ONLY = READ_WITH.replace(
    "{batch}", 'read_target_batch("zz", include_missing=False, batch_size=16384)'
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
    rows = []
    write = run(WRITE, full, UNITS)
    size = full.stat().st_size / 1e6
    rows.append(("PavixWriter.write", UNITS, size, write))
    run(WRITE, quarter, UNITS // 4)
    quarter_read = run(READ, quarter)
    rows.append(("PavixReader.read_batch", UNITS // 4, quarter.stat().st_size / 1e6, quarter_read))
    read = run(READ, full)
    assert read["units"] == UNITS
    rows.append(("PavixReader.read_batch", UNITS, size, read))
    decoded = run(DECODE_ONLY, full)
    assert decoded["units"] == 0
    rows.append(("  decoding only, no objects", UNITS, size, decoded))
    json_dump(dump, UNITS)
    loaded = run(JSON_LOAD, dump)
    assert loaded["units"] == UNITS
    rows.append(("json.load (JSON dump)", UNITS, dump.stat().st_size / 1e6, loaded))
    print(f"{'operation':28} {'units':>9} {'file MB':>9} {'seconds':>8} {'MB/s':>8} {'RSS MB':>8}")
    for name, count, megabytes, result in rows:
        print(
            f"{name:28} {count:9d} {megabytes:9.1f} {result['seconds']:8.2f} "
            f"{megabytes / result['seconds']:8.1f} {result['rss_mb']:8.1f}"
        )
    print(
        f"reading: {loaded['seconds'] / read['seconds']:.1f}x faster than json.load "
        "(the reader also builds every Data object; json.load only builds dicts)"
    )
    per_unit = 1e6 / UNITS
    print(
        f"per unit: read_batch {read['seconds'] * per_unit:.2f} us "
        f"(decoding {decoded['seconds'] * per_unit:.2f} us, building the pairs "
        f"{(read['seconds'] - decoded['seconds']) * per_unit:.2f} us), "
        f"json.load {loaded['seconds'] * per_unit:.2f} us"
    )
    for path in (quarter, full, dump):
        path.unlink()


if __name__ == "__main__":
    main()
