"""The asynchronous read of an interchange file against its sync read, in one run.

A user who reads a large interchange file (.pavix) from an event loop writes

    async with PavixExtractor(path, eager=False).extract_async() as bridge:
        async for unit_id, data in bridge: ...

instead of the sync ``for unit_id, data in PavixExtractor(path).extract(): ...``. The async
path reads the same lists of 256 units on a worker thread and hands them to the loop through
the bridge's queue, one ``__anext__`` per unit. Target: it costs at most 10% more wall time
than the sync path.

The file holds N units of about 200 bytes (N = PAVIX_BENCH_UNITS, default 1000000), written
once into the system temporary directory with PavixWriter and kept for later runs. The two
paths alternate ROUNDS times in one interpreter (PAVIX_BENCH_ROUNDS, default 5), the order
reversed every other round; the table shows the median and the range of each, with the CPU
time of the whole process, and the ratio of the medians. The machine's load shows in the
async figure first (it hands work between two threads), so compare figures taken in one run
only.

Two more rows run both paths with the process held to one CPU (``os.sched_setaffinity``,
the threads the run starts inherit it). They show where the async path's extra time goes:
the worker thread builds every Data object and the loop's thread takes it and frees it, so
on two cores each object's memory moves between their caches; on one core it does not.
"""

import asyncio
import os
import statistics
import tempfile
import time
from pathlib import Path

from _measured_run import alternating_rounds, machine_load, shown, sized

from pavix import _nativeformat as native
from pavix.data.structure import Data, TranslationStatus
from pavix.parsers.pavix import PavixExtractor

UNITS = sized(int(os.environ.get("PAVIX_BENCH_UNITS", "1000000")), 2000)
ROUNDS = sized(int(os.environ.get("PAVIX_BENCH_ROUNDS", "5")), 1)
TARGET_RATIO = 1.10


def interchange_file(count: int) -> Path:
    """An interchange file of `count` units, written the first time it is asked for."""
    path = Path(tempfile.gettempdir()) / f"pavix-bench-async-{count}.pavix"
    if path.exists():
        return path
    print(f"writing {count} units to {path} ...", flush=True)
    partial = path.with_suffix(".partial")
    writer = native.PavixWriter(str(partial), "en", "fr", ["fr"], "0.1", "", "", None, None, [], {})
    for i in range(count):
        writer.write(
            f"u{i:07d}",
            Data(
                f"Open the file report-{i}.txt in the editor and save it",
                f"Ouvrez le fichier report-{i}.txt dans l'\u00e9diteur",
                status=TranslationStatus.TRANSLATED,
                extensions={"x-context": "menu"},
            ),
        )
    writer.close()
    partial.rename(path)
    return path


def sync_read(path: Path) -> int:
    count = 0
    for _unit_id, _data in PavixExtractor(str(path)).extract():
        count += 1
    return count


def async_read(path: Path) -> int:
    async def consume() -> int:
        count = 0
        async with PavixExtractor(str(path), eager=False).extract_async() as bridge:
            async for _unit_id, _data in bridge:
                count += 1
        return count

    return asyncio.run(consume())


def on_one_core(read):
    """`read`, run with this thread (and the threads it starts) held to one CPU."""

    def pinned(path: Path) -> int:
        allowed = os.sched_getaffinity(0)
        os.sched_setaffinity(0, {min(allowed)})
        try:
            return read(path)
        finally:
            os.sched_setaffinity(0, allowed)

    pinned.__name__ = f"{read.__name__} on one core"
    return pinned


def measured(read, path: Path) -> tuple[float, float]:
    """Wall and process CPU seconds of one full read; checks every unit arrived."""
    wall, cpu = time.perf_counter(), time.process_time()
    count = read(path)
    wall, cpu = time.perf_counter() - wall, time.process_time() - cpu
    assert count == UNITS, (read.__name__, count)
    return wall, cpu


def main() -> None:
    path = interchange_file(UNITS)
    size_mb = path.stat().st_size / 1e6
    print(
        f"{path.name}: {UNITS} units, {size_mb:.0f} MB; {ROUNDS} rounds, paths alternating,"
        " the order reversed every other round"
    )
    ways = {
        "sync": sync_read,
        "async": async_read,
        "sync, one core": on_one_core(sync_read),
        "async, one core": on_one_core(async_read),
    }
    cpus: dict[str, list[float]] = {name: [] for name in ways}

    def wall_of(name: str) -> float:
        wall, cpu = measured(ways[name], path)
        cpus[name].append(cpu)
        return wall

    walls = alternating_rounds({name: lambda name=name: wall_of(name) for name in ways}, ROUNDS)
    print(f"{'path':16} {'median s [range]':>22} {'units/s':>11} {'CPU s':>7}  {machine_load()}")
    medians = {}
    for name, values in walls.items():
        medians[name] = statistics.median(values)
        cpu = statistics.median(cpus[name])
        print(f"{name:16} {shown(values):>22} {UNITS / medians[name]:11,.0f} {cpu:7.2f}")
    ratio = medians["async"] / medians["sync"]
    best = min(walls["async"]) / min(walls["sync"])
    print(
        f"async/sync wall time: median {ratio:.3f}, best rounds {best:.3f} "
        f"(target <= {TARGET_RATIO:.2f}); on one core: median "
        f"{medians['async, one core'] / medians['sync, one core']:.3f}"
    )


if __name__ == "__main__":
    main()
