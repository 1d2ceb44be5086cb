"""Record construction and attribute reads: pavix records against a slotted dataclass.

Builds 1,000,000 units Data(source=...) (a) from Python, (b) from C++ through the public
class (as the native readers do), and (c) a plain @dataclass(slots=True) with the same fields
built from Python; then reads `source` of every object. Prints per-object times and ratios.
"""

import dataclasses
import gc
import time

from pavix import _nativeformat
from pavix.data.structure import Data

COUNT = 1_000_000


@dataclasses.dataclass(slots=True)
class PlainMeta:
    usage_count: int | None = None
    last_used: str | None = None
    first_used: str | None = None
    created: str | None = None
    updated: str | None = None
    max_length: int | None = None
    min_length: int | None = None
    extensions: dict = dataclasses.field(default_factory=dict)


@dataclasses.dataclass(slots=True)
class PlainData:
    source: str
    target: str | None = None
    targets: dict = dataclasses.field(default_factory=dict)
    plural: object = None
    tags: object = None
    meta: PlainMeta = dataclasses.field(default_factory=PlainMeta)
    status: str = "unknown"
    comments: list = dataclasses.field(default_factory=list)
    previous_context: object = None
    next_context: object = None
    extensions: dict = dataclasses.field(default_factory=dict)


def best_of(runs, fn):
    best = float("inf")
    result = None
    for _ in range(runs):
        gc.collect()
        gc.disable()
        start = time.perf_counter()
        result = fn()
        best = min(best, time.perf_counter() - start)
        gc.enable()
        del result
    return best / COUNT * 1e9


def read_all(objects, name):
    namespace = {}
    exec("def run(objects):\n    for obj in objects:\n" + f"        obj.{name}\n" * 4, namespace)
    return lambda: namespace["run"](objects)


def main():
    text = "Hello, world"
    build_python = best_of(3, lambda: [Data(source=text) for _ in range(COUNT)])
    # Native records of the same units, built into Data the way the readers do.
    records = _nativeformat._RecordBatch.from_units([Data(source=text)] * COUNT)
    build_native = best_of(3, lambda: records.to_units(256))
    build_plain = best_of(3, lambda: [PlainData(source=text) for _ in range(COUNT)])
    units = records.to_units(256)
    plain = [PlainData(source=text) for _ in range(COUNT)]
    read_units = best_of(5, read_all(units, "source")) / 4
    read_plain = best_of(5, read_all(plain, "source")) / 4
    # Containers with fresh defaults are made on first read; later reads are the same kind
    # of attribute access, through a getter instead of a slot.
    read_units_targets = best_of(5, read_all(units, "targets")) / 4
    read_plain_targets = best_of(5, read_all(plain, "targets")) / 4

    print(f"build Data from Python      {build_python:8.1f} ns/object")
    print(f"build Data from C++         {build_native:8.1f} ns/object")
    print(f"build slotted dataclass     {build_plain:8.1f} ns/object")
    print(f"read Data.source            {read_units:8.1f} ns/read")
    print(f"read dataclass.source       {read_plain:8.1f} ns/read")
    print(f"read Data.targets           {read_units_targets:8.1f} ns/read")
    print(f"read dataclass.targets      {read_plain_targets:8.1f} ns/read")
    print(f"C++ build speed-up over dataclass:    {build_plain / build_native:5.1f}x (target 5x)")
    print(f"Python build speed-up over dataclass: {build_plain / build_python:5.1f}x")
    print(f"read time Data / dataclass:           {read_units / read_plain:5.2f} (target <= 1)")


if __name__ == "__main__":
    main()
