"""Record construction and attribute reads: pavix records against a slotted dataclass.

Builds 1,000,000 units Data(source=...) (a) from Python, (b) from C++ through the public
class (as the native readers do), and (c) a plain @dataclass(slots=True) with the same fields
built from Python; then reads `source` of every object. The builds, then the reads, alternate
(the order reversed every other round, the collector paused); prints per-object medians and
ranges and the ratios of the medians.
"""

import dataclasses

from _measured_run import alternating_rounds, comparison_line, machine_load, shown, sized, timed

from pavix import _nativeformat
from pavix.data.structure import Data

COUNT = sized(1_000_000, 2000)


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


def read_all(objects, name):
    namespace = {}
    exec("def run(objects):\n    for obj in objects:\n" + f"        obj.{name}\n" * 4, namespace)
    return lambda: namespace["run"](objects)


def main():
    text = "Hello, world"
    # Native records of the same units, built into Data the way the readers do.
    records = _nativeformat._RecordBatch.from_units([Data(source=text)] * COUNT)
    builds = alternating_rounds(
        {
            "build Data from Python": timed(
                lambda: [Data(source=text) for _ in range(COUNT)], True
            ),
            "build Data from C++": timed(lambda: records.to_units(256), True),
            "build slotted dataclass": timed(
                lambda: [PlainData(source=text) for _ in range(COUNT)], True
            ),
        },
        3,
    )
    units = records.to_units(256)
    plain = [PlainData(source=text) for _ in range(COUNT)]
    # Containers with fresh defaults are made on first read; later reads are the same kind
    # of attribute access, through a getter instead of a slot.
    reads = alternating_rounds(
        {
            "read Data.source": timed(read_all(units, "source"), True),
            "read dataclass.source": timed(read_all(plain, "source"), True),
            "read Data.targets": timed(read_all(units, "targets"), True),
            "read dataclass.targets": timed(read_all(plain, "targets"), True),
        },
        5,
    )
    per_object, per_read = 1e9 / COUNT, 1e9 / COUNT / 4
    print(f"alternating rounds, the collector paused; {machine_load()}")
    for label, values in builds.items():
        print(f"{label:27} {shown(values, per_object, 'ns/object')}")
    for label, values in reads.items():
        print(f"{label:27} {shown(values, per_read, 'ns/read')}")
    plain_build = builds["build slotted dataclass"]
    print(
        comparison_line(
            "C++ build", builds["build Data from C++"], plain_build, "dataclass", ">= 5x"
        )
    )
    print(
        comparison_line("Python build", builds["build Data from Python"], plain_build, "dataclass")
    )
    print(
        comparison_line(
            "read source",
            reads["read Data.source"],
            reads["read dataclass.source"],
            "dataclass",
            ">= 1x",
            per_read,
            "ns/read",
        )
    )


if __name__ == "__main__":
    main()
