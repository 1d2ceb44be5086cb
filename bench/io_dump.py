"""Reading the JSON document dump: streaming a ~1 GB dump, and a 100 MB dump three ways.

1. stream_pavix_json over a generated dump of about 1 GB (1M+ units), every unit read:
   throughput and peak RSS of the reading process (target: under 100 MB).
2. On a 100 MB dump, in one run: stream_pavix_json (every unit read) and load_pavix_json
   beside json.load of the same file followed by building the records in Python, the way
   a user without pavix would (target: at least 3x faster).

Generated dumps go to the system temporary directory and are reused by later runs. Each
measurement runs in a fresh interpreter, so peak RSS belongs to that measurement alone.
The ways of a row alternate, the order reversed every other round, three rounds; printed: the
median and range of each, and the ratio of the medians. Set PAVIX_BENCH_DUMP_MB to change the
size of the large dump.
"""

import json
import os
import statistics
import sys
import tempfile
from pathlib import Path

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

LARGE_MB = sized(int(os.environ.get("PAVIX_BENCH_DUMP_MB", "1024")), 2)
MEDIUM_MB = sized(100, 1)
ROUNDS = sized(3, 1)

UNIT = {
    "source": "Open the file {name} in the editor and save it as a new copy",
    "target": "Ouvrez le fichier {name} dans l'\u00e9diteur",
    "targets": {
        "fr-FR": {"text": "Ouvrez le fichier {name}", "status": "translated"},
        "de": {
            "text": "\u00d6ffnen Sie die Datei {name}",
            "status": "reviewed",
            "meta": {"usage_count": 3, "max_length": 80},
        },
    },
    "meta": {"usage_count": 12, "created": "2024-01-02T03:04:05Z", "max_length": 120},
    "status": "translated",
    "comments": [{"context": "Shown in the File menu", "origin": {"system": "tms"}}],
    "extensions": {"x-context": "menu", "x-line": "1234"},
}


def dump_path(megabytes):
    return Path(tempfile.gettempdir()) / f"pavix-bench-dump-{megabytes}mb.json"


def generate(path, megabytes):
    """Writes a dump of about `megabytes` MB with the indentation the dump writer uses."""
    text = json.dumps(UNIT, indent=2, ensure_ascii=False)
    unit_text = "\n    ".join(text.split("\n"))
    target = megabytes * 1024 * 1024
    partial = path.with_suffix(".partial")
    with open(partial, "w", encoding="utf-8") as out:
        out.write('{\n  "source_locale": "en",\n  "target_locale": "fr-FR",\n  "data": {\n')
        written, index = 0, 0
        while written < target:
            chunk = []
            for _ in range(10000):
                body = unit_text.replace("{name}", f"report-{index}.txt")
                chunk.append(f'{"," if index else ""}\n    "unit-{index:08d}": {body}')
                index += 1
            block = "".join(chunk)
            out.write(block)
            written += len(block.encode())
        out.write('\n  },\n  "target_locales": ["fr-FR", "de"],\n  "format_version": "0.1"\n}\n')
    partial.rename(path)
    return index


def ensure_dump(megabytes):
    return ensure_generated(dump_path(megabytes), generate, megabytes)


def build_records_in_python(raw):
    """What a user writes without pavix: the decoded tree turned into records."""
    from pavix.data.structure import (
        BaseStructure,
        Comment,
        Data,
        Meta,
        Origin,
        TargetData,
        TranslationStatus,
    )

    def meta(value):
        return Meta(**value) if value else Meta()

    def comments(values):
        return [
            Comment(
                context=c.get("context", ""),
                timestamp=c.get("timestamp"),
                origin=Origin(**c["origin"]) if c.get("origin") else None,
                context_key=c.get("context_key"),
                extensions=c.get("extensions", {}),
            )
            for c in values
        ]

    data = {}
    for unit_id, unit in raw["data"].items():
        targets = {
            locale: TargetData(
                text=t.get("text"),
                status=TranslationStatus(t.get("status", "unknown")),
                meta=meta(t.get("meta")),
                comments=comments(t.get("comments", [])),
                extensions=t.get("extensions", {}),
            )
            for locale, t in unit.get("targets", {}).items()
        }
        data[unit_id] = Data(
            source=unit["source"],
            target=unit.get("target"),
            targets=targets,
            meta=meta(unit.get("meta")),
            status=TranslationStatus(unit.get("status", "unknown")),
            comments=comments(unit.get("comments", [])),
            extensions=unit.get("extensions", {}),
        )
    return BaseStructure(
        source_locale=raw["source_locale"],
        target_locale=raw.get("target_locale"),
        data=data,
        target_locales=tuple(raw.get("target_locales", ())),
    )


def measure(way, path):
    """Runs one way of reading in this process; prints units, seconds and peak RSS."""
    start = started()
    if way == "stream":
        from pavix._formats.pavix.dump_stream import stream_pavix_json

        units = sum(1 for _ in stream_pavix_json(path).items)
    elif way == "load":
        from pavix.io import load_pavix_json

        units = len(load_pavix_json(path).data)
    else:
        with open(path, encoding="utf-8") as handle:
            units = len(build_records_in_python(json.load(handle)).data)
    print_measurement(units, start)


def rows(path, ways):
    """The ways on ``path``, alternating ROUNDS rounds in fresh interpreters; per way its
    median and range, MB/s of the median and highest peak RSS. Every way's seconds."""
    results = child_rounds(__file__, {label: (way, path) for label, way in ways.items()}, ROUNDS)
    seconds = seconds_of(results)
    size_mb = path.stat().st_size / 1e6
    print(f"{path.name} ({size_mb:.0f} MB), {ROUNDS} rounds; {machine_load()}", flush=True)
    for label, values in seconds.items():
        rate = size_mb / statistics.median(values)
        peak = peak_of(results[label])
        print(f"  {median_line(label, values)}, {rate:.0f} MB/s, peak RSS {peak:.0f} MB")
    return seconds


def main():
    rows(ensure_dump(LARGE_MB), {"stream_pavix_json": "stream"})
    seconds = rows(
        ensure_dump(MEDIUM_MB),
        {"stream_pavix_json": "stream", "load_pavix_json": "load", "json.load + records": "peer"},
    )
    for ours in ("stream_pavix_json", "load_pavix_json"):
        peer = seconds["json.load + records"]
        print("  " + comparison_line(ours, seconds[ours], peer, "json.load + records", ">= 3x"))


if __name__ == "__main__":
    if len(sys.argv) == 3:
        measure(sys.argv[1], sys.argv[2])
    else:
        main()
