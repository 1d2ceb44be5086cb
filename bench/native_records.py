"""The boundary every native import and export crosses: native unit records to Data objects
and back, per unit, beside the same work done from Python.

Units carry a source, a target, one target locale with its own Meta, unit metadata, a status
and an extension, as a translation memory import produces them. Rows:

  build Data from Python      the same objects made by a Python loop with keyword calls
  records -> Data             the native builder, classes looked up once per batch (the
                              reader default of 256 units, and one batch for the whole list)
  records -> Data, 1/batch    a class lookup for every unit: the worst case, a one-unit call
  Data -> records             the native reader of objects (every attribute, by name)
  read fields from Python     a Python loop touching the same attributes into tuples

Every way takes its turn in each of three rounds, the order reversed every other round, the
collector paused; printed: the median and range of each, and the ratios of the medians.

Run: python bench/native_records.py [count]
"""

import statistics
import sys

from _measured_run import alternating_rounds, comparison_line, machine_load, shown, sized, timed

from pavix import _nativeformat as native
from pavix.data.structure import Data, Meta, TargetData, TranslationStatus


def make_units(count):
    translated = TranslationStatus.TRANSLATED
    return [
        Data(
            source=f"Source text number {i}",
            target=f"Zieltext Nummer {i}",
            targets={
                "de-DE": TargetData(
                    text=f"Zieltext Nummer {i}",
                    status=translated,
                    meta=Meta(usage_count=i, updated="2024-05-01T10:00:00Z"),
                )
            },
            meta=Meta(usage_count=i, created="2024-01-01T00:00:00Z", max_length=120),
            status=translated,
            extensions={"tuid": str(i)},
        )
        for i in range(count)
    ]


def read_fields(units):
    out = []
    for u in units:
        m = u.meta
        targets = [
            (
                locale,
                t.text,
                t.status,
                t.tags,
                t.plural,
                t.meta.usage_count,
                t.meta.updated,
                t.comments,
                tuple(t.extensions.items()),
            )
            for locale, t in u.targets.items()
        ]
        out.append(
            (
                u.source,
                u.target,
                targets,
                u.plural,
                u.tags,
                m.usage_count,
                m.last_used,
                m.first_used,
                m.created,
                m.updated,
                m.max_length,
                m.min_length,
                u.status,
                u.comments,
                u.previous_context,
                u.next_context,
                tuple(u.extensions.items()),
            )
        )
    return out


ROUNDS = sized(3, 1)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else sized(1_000_000, 2000)
    units = make_units(count)
    records = native._RecordBatch.from_units(units)
    assert records.to_units(256) == units

    ways = {
        "build Data from Python": lambda: make_units(count),
        "records -> Data, 256/batch": lambda: records.to_units(256),
        "records -> Data, one batch": lambda: records.to_units(count),
        "records -> Data, 1/batch": lambda: records.to_units(1),
        "Data -> records": lambda: native._RecordBatch.from_units(units),
        "read fields from Python": lambda: read_fields(units),
    }
    # Every way takes its turn each round, the collector paused while it runs.
    seconds = alternating_rounds({label: timed(way, True) for label, way in ways.items()}, ROUNDS)
    per_unit = 1e9 / count
    print(f"{count:,} units with one target and metadata each, {ROUNDS} rounds; {machine_load()}")
    for label, values in seconds.items():
        print(f"  {label:28} {shown(values, per_unit, 'ns/unit')}")
    for ours, peer in (
        ("records -> Data, 256/batch", "build Data from Python"),
        ("Data -> records", "read fields from Python"),
    ):
        print(
            "  "
            + comparison_line(ours, seconds[ours], seconds[peer], peer, "", per_unit, "ns/unit")
        )
    lookup = statistics.median(seconds["records -> Data, 256/batch"]) - statistics.median(
        seconds["records -> Data, one batch"]
    )
    print(f"  class lookup per 256-unit batch:    {lookup * per_unit:+5.1f} ns/unit")


if __name__ == "__main__":
    main()
