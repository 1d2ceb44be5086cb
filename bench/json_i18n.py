"""Reading a nested JSON i18n file: JsonI18nExtractor beside json.load plus a Python walk.

On a generated nested localisation file of about 100 MB, in one run, each in a fresh
interpreter so that peak RSS belongs to that measurement alone:

- json.load of the file followed by a recursive walk that yields every string leaf with its
  key path: what a user writes without pavix (it holds the whole tree in memory);
- the same walk making what the reader hands out: unique ids ("a.b", "a.b#2") and one Data
  per leaf with its JSON path;
- JsonI18nExtractor.extract with the placeholder projection off (the reader itself: leaf
  walk, unique ids in the disk spool, one Data per leaf), every unit read; target: at least
  3x the walk;
- the same with the default projection on, for reference;
- the reader on a file of a quarter of the size, to show that its peak RSS does not grow
  with the file.

Generated files go to the system temporary directory and are reused by later runs.
"""

import json
import os
import random
import sys
import tempfile
import time
from pathlib import Path

from _measured_run import ensure_generated, print_measurement, run_measured, throughput_line

MEDIUM_MB = int(os.environ.get("PAVIX_BENCH_JSON_I18N_MB", "100"))
WORDS = (
    "open save file edit the a new copy settings account user profile password reset "
    "download upload share folder message inbox search results cannot be empty invalid "
    "please try again later welcome back your changes have been saved"
).split()


def file_path(megabytes):
    return Path(tempfile.gettempdir()) / f"pavix-bench-json-i18n-{megabytes}mb.json"


def sentence(rng):
    text = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 12)))
    if rng.random() < 0.2:
        text += " {count}"
    return text.capitalize()


def generate(path, megabytes):
    """Writes sections of groups of keys, three and four levels deep, indented by 2."""
    rng = random.Random(20)
    target = megabytes * 1024 * 1024
    partial = path.with_suffix(".partial")
    with open(partial, "w", encoding="utf-8") as out:
        out.write("{\n")
        written, section = 0, 0
        while written < target:
            tree = {}
            for group in range(rng.randint(5, 20)):
                keys = {f"key_{k}": sentence(rng) for k in range(rng.randint(3, 15))}
                if rng.random() < 0.3:
                    keys["nested"] = {f"item_{k}": sentence(rng) for k in range(4)}
                tree[f"group_{group}"] = keys
            body = json.dumps(tree, indent=2, ensure_ascii=False).replace("\n", "\n  ")
            block = f'{"," if section else ""}\n  "section_{section}": {body}'
            out.write(block)
            written += len(block.encode())
            section += 1
        out.write("\n}\n")
    partial.rename(path)


def ensure_file(megabytes):
    return ensure_generated(file_path(megabytes), generate, megabytes)


def walk(node, path=()):
    """What a user writes without pavix: every string leaf of the decoded tree."""
    for name, value in node.items():
        if isinstance(value, dict):
            yield from walk(value, (*path, name))
        elif isinstance(value, str):
            yield (*path, name), value


def walk_units(tree):
    """The walk made into the reader's output: unique ids and one Data per leaf."""
    from pavix.data.structure import Data, Meta, TranslationStatus

    taken, counters = set(), {}
    for path, text in walk(tree):
        key = unit_id = ".".join(path)
        while unit_id in taken:
            counters[key] = counters.get(key, 1) + 1
            unit_id = f"{key}#{counters[key]}"
        taken.add(unit_id)
        extensions = {
            "input_format": "json_i18n",
            "json_path": json.dumps(list(path), ensure_ascii=False),
        }
        yield (
            unit_id,
            Data(source=text, meta=Meta(), status=TranslationStatus.NEW, extensions=extensions),
        )


def measure(way, path):
    """Runs one way of reading in this process; prints units, seconds and peak RSS."""
    start = time.perf_counter()
    if way in ("peer", "peer-units"):
        with open(path, encoding="utf-8") as handle:
            tree = json.load(handle)
        units = sum(1 for _ in (walk(tree) if way == "peer" else walk_units(tree)))
    else:
        from pavix.parsers.json_i18n import JsonI18nExtractor

        keywords = (
            {}
            if way == "projected"
            else {"runtime_placeholders": False, "inline_placeholders": False}
        )
        units = sum(1 for _ in JsonI18nExtractor(str(path)).extract(**keywords))
    print_measurement(units, start)


def run(way, path):
    return run_measured(__file__, way, path)


def report(label, path, result, baseline=None, baseline_units=None):
    line = throughput_line(label, path, result)
    if baseline:
        line += f", {baseline['seconds'] / result['seconds']:.1f}x json.load + walk"
    if baseline_units:
        line += f", {baseline_units['seconds'] / result['seconds']:.1f}x json.load + walk to units"
    print(line, flush=True)


def main():
    medium = ensure_file(MEDIUM_MB)
    small = ensure_file(MEDIUM_MB // 4)
    peer = run("peer", medium)
    size = f"{medium.stat().st_size / 1e6:.0f} MB"
    peer_units = run("peer-units", medium)
    report(f"json.load + Python walk, {size}", medium, peer)
    report(f"json.load + Python walk to units, {size}", medium, peer_units)
    raw = run("raw", medium)
    report(f"JsonI18nExtractor, no projection, {size}", medium, raw, peer, peer_units)
    projected = run("projected", medium)
    report(f"JsonI18nExtractor, default projection, {size}", medium, projected, peer, peer_units)
    report(
        f"JsonI18nExtractor, no projection, {small.stat().st_size / 1e6:.0f} MB",
        small,
        run("raw", small),
    )


if __name__ == "__main__":
    if len(sys.argv) == 3:
        measure(sys.argv[1], sys.argv[2])
    else:
        main()
