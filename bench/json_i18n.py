"""Importing a nested JSON i18n file: pavix.importers.import_json_i18n beside json.load plus a
plain walk of the string leaves, each string kept under its dotted key (the fastest thing a
user writes without pavix; it holds the whole tree in memory).

The file is the nested catalogue of about PAVIX_BENCH_JSON_MB megabytes (20 by default) made
from the real texts of the shared corpus by tabular_peers.py, which also holds the ways.
Rows:

- import: pavix with its defaults, pavix with the placeholder projection off, and the peer;
- import + walk: the same, then every unit's id, source and target read as a caller reads
  them (the peer's dict walked the same way).

Each way runs in a fresh interpreter (so its peak RSS is its own); the ways alternate, in the
reverse order every other round. Printed per way: the median of PAVIX_BENCH_REPEATS runs (5
by default) with the range [fastest-slowest] and the peak RSS; ratio = the peer's seconds /
pavix's in each round, printed as its median and range (above 1: pavix faster). The load
average is printed beside each row, since the machine is shared.
"""

import os
import sys

import tabular_peers
from _measured_run import (
    alternating_rounds,
    machine_load,
    ratio_shown,
    run_measured,
    sized,
    spread,
)

REPEATS = sized(int(os.environ.get("PAVIX_BENCH_REPEATS", "5")), 1)
WAYS = {
    "pavix": "pavix",
    "progress bar on": "pavix-bar",
    "placeholders off": "pavix-off",
    "json.load + walk": "peer",
}


def run_row(label, path, suffix=""):
    peaks, units = {}, {}

    def measured(way):
        result = run_measured(tabular_peers.__file__, f"json_i18n:{WAYS[way]}{suffix}", path)
        peaks[way] = max(peaks.get(way, 0), result["peak_mb"])
        units[way] = result["units"]
        return result

    results = alternating_rounds({way: lambda way=way: measured(way) for way in WAYS}, REPEATS)
    # Wall seconds, then the CPU seconds of all threads (the machine may be shared).
    for clock, key in (("wall", "seconds"), ("CPU", "cpu_seconds")):
        seconds = {way: [result[key] for result in results[way]] for way in WAYS}
        parts = []
        for way, values in seconds.items():
            part = f"{way} {spread(values)}, {units[way]} units, peak {peaks[way]:.0f} MB"
            if way != "json.load + walk":
                part += f", ratio {ratio_shown(values, seconds['json.load + walk'])}"
            parts.append(part)
        line = f"{label} ({path.name}), {clock}: " + "; ".join(parts)
        print(f"{line}; {machine_load()}", flush=True)


def main():
    path = tabular_peers.inputs({"json"})["json"]
    print(f"{REPEATS} runs per way: median [range]; ratio = peer / pavix (above 1: pavix faster)")
    if len(sys.argv) < 2 or "import" in sys.argv[1:]:
        run_row("import", path)
    if len(sys.argv) < 2 or "walk" in sys.argv[1:]:
        run_row("import + walk", path, "+walk")


if __name__ == "__main__":
    main()
