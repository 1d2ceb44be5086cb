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

Run: python bench/native_records.py [count]
"""

import gc
import sys
import time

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


def timed(count, fn):
    """Best of three runs, in ns per unit; the result of the last run is dropped."""
    best = float("inf")
    for _ in range(3):
        gc.collect()
        gc.disable()
        start = time.perf_counter()
        result = fn()
        elapsed = time.perf_counter() - start
        gc.enable()
        del result
        best = min(best, elapsed)
    return best / count * 1e9


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    units = make_units(count)
    records = native._RecordBatch.from_units(units)
    assert records.to_units(256) == units

    rows = [
        ("build Data from Python", timed(count, lambda: make_units(count))),
        ("records -> Data, 256/batch", timed(count, lambda: records.to_units(256))),
        ("records -> Data, one batch", timed(count, lambda: records.to_units(count))),
        ("records -> Data, 1/batch", timed(count, lambda: records.to_units(1))),
        ("Data -> records", timed(count, lambda: native._RecordBatch.from_units(units))),
        ("read fields from Python", timed(count, lambda: read_fields(units))),
    ]
    print(f"{count:,} units with one target and metadata each")
    for label, ns in rows:
        print(f"  {label:28} {ns:8.1f} ns/unit")
    by_label = dict(rows)
    print(
        f"  native build speed-up over Python:  "
        f"{by_label['build Data from Python'] / by_label['records -> Data, 256/batch']:5.2f}x"
    )
    print(
        f"  class lookup per 256-unit batch:    "
        f"{by_label['records -> Data, 256/batch'] - by_label['records -> Data, one batch']:+5.1f}"
        " ns/unit"
    )
    print(
        f"  native read speed-up over Python:   "
        f"{by_label['read fields from Python'] / by_label['Data -> records']:5.2f}x"
    )


if __name__ == "__main__":
    main()
