"""The measuring every benchmark shares: ways that take turns, and the rows they print.

Ways alternate with the order reversed every other round (``alternating_rounds``); a row
prints pavix's median and range beside the fastest peer's and the ratio with its range: the
ratio of each round's two runs, which ran side by side, and the median of those
(``comparison_line``, ``compare_ways``), or, for a call with no peer, its median and range
(``median_line``). A way runs in this interpreter (``timed``) or in a fresh one, so its peak
RSS is its own: a benchmark script calls itself as ``python <script> <way> <path>``; that
child measures the way and prints one JSON line, which the parent reads back. The memory's
benches read the CPU seconds of their server's processes too (``server_cpu_seconds``).

``PAVIX_BENCH_SMOKE=1`` in the environment is the smoke pass the test suite runs: every
benchmark on a tiny input, each way once (``sized``), so that a script that no longer runs, or
whose results no longer equal the peer's, fails a test; no time is judged. A benchmark that
needs the memory's server takes it from ``PAVIX_TEST_DSN``, as the tests do (``server_dsn``).
"""

import contextlib
import gc
import json
import os
import resource
import statistics
import subprocess
import sys
import time
import uuid
from collections.abc import Callable
from pathlib import Path

SMOKE = os.environ.get("PAVIX_BENCH_SMOKE") == "1"


def sized(full, tiny):
    """``full``, or ``tiny`` in the smoke pass (an input's size, a number of rounds)."""
    return tiny if SMOKE else full


def server_dsn() -> str:
    """The memory's server, as the tests name it (``PAVIX_TEST_DSN``); exits saying so when
    it is not set."""
    dsn = os.environ.get("PAVIX_TEST_DSN")
    if not dsn:
        sys.exit("PAVIX_TEST_DSN is not set: source scripts/test_postgres.sh && pavix_pg_start")
    return dsn


def ensure_generated(path: Path, generate, megabytes: int) -> Path:
    """``path``, made by ``generate(path, megabytes)`` the first time it is asked for."""
    if not path.exists():
        print(f"generating {path} ...", flush=True)
        generate(path, megabytes)
    return path


def started() -> tuple[float, float]:
    """The wall clock and the CPU time of every thread of this process, read together: a
    measured span starts here and ends in ``spent``."""
    return time.perf_counter(), time.process_time()


def spent(start: tuple[float, float]) -> dict:
    """The wall seconds and the CPU seconds of all threads since ``start`` (``started()``)."""
    return {
        "seconds": time.perf_counter() - start[0],
        "cpu_seconds": time.process_time() - start[1],
    }


def print_measurement(units: int, start: tuple[float, float]) -> None:
    """The child's result: units read, wall and CPU seconds since ``start`` (``started()``)
    and this process's peak RSS."""
    peak_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(json.dumps({"units": units, **spent(start), "peak_mb": peak_mb}))


def child_result(python: str, script: str, *arguments: object) -> dict:
    """Runs ``script`` with ``arguments`` in a child ``python``; the JSON line it printed last."""
    output = subprocess.run(
        [python, script, *map(str, arguments)], check=True, capture_output=True, text=True
    ).stdout
    return json.loads(output.strip().splitlines()[-1])


def run_measured(script: str, way: str, path: Path) -> dict:
    """Runs ``script`` for one way in a child interpreter; its result as a dict."""
    return child_result(sys.executable, script, way, path)


def spread(values: list[float]) -> str:
    """Median and range of a way's seconds, as one short text."""
    return shown(values)


def throughput_line(label: str, path: Path, result: dict) -> str:
    """Units, seconds, MB/s and peak RSS of one result."""
    size_mb = path.stat().st_size / 1e6
    return (
        f"{label}: {result['units']} units, {result['seconds']:.2f} s, "
        f"{size_mb / result['seconds']:.0f} MB/s, peak RSS {result['peak_mb']:.0f} MB"
    )


def rebuild_seconds(units: list) -> tuple[float, int]:
    """The floor of a reading way: seconds to build ``units``' Data objects again, natively,
    from their records already decoded (the readers' own builder, in batches of 2048, with
    the collector paused), and how many were built. Empties ``units``."""
    from pavix import _nativeformat as native

    records = native._RecordBatch.from_units(units)
    units.clear()
    gc.disable()
    try:
        start = time.perf_counter()
        built = records.to_units(2048)
        return time.perf_counter() - start, len(built)
    finally:
        gc.enable()


def walk_document(document) -> int:
    """Every unit's id, source and targets read as a caller reads them after an import."""
    total = 0
    for unit_id, unit in document.data.items():
        total += len(unit_id) + len(unit.source) + len(unit.target or "")
        for target in unit.targets.values():
            total += len(target.text or "")
    return total


def round_order(labels: list[str], round_index: int) -> list[str]:
    """The order of the ways in one round: as given, reversed every other round."""
    return labels if round_index % 2 == 0 else labels[::-1]


def alternating_rounds(ways, rounds: int) -> dict[str, list[float]]:
    """Each of ``ways`` (label to a callable returning seconds) once per round, in turn; every
    other round runs them in reversed order, so neither side always goes first (a warm cache,
    a CPU that just sped up). The seconds of every way, by label."""
    seconds = {label: [] for label in ways}
    for round_index in range(rounds):
        for label in round_order(list(ways), round_index):
            seconds[label].append(ways[label]())
    return seconds


async def alternating_rounds_async(ways, rounds: int) -> dict[str, list[float]]:
    """``alternating_rounds`` for ways that are coroutine functions returning seconds, awaited
    one at a time on the running loop."""
    seconds = {label: [] for label in ways}
    for round_index in range(rounds):
        for label in round_order(list(ways), round_index):
            seconds[label].append(await ways[label]())
    return seconds


def shown(values: list[float], scale: float = 1.0, unit: str = "s") -> str:
    """The median and range [fastest-slowest] of ``values``, scaled into ``unit``."""
    return (
        f"{statistics.median(values) * scale:.2f} {unit} "
        f"[{min(values) * scale:.2f}-{max(values) * scale:.2f}]"
    )


def round_ratios(ours: list[float], theirs: list[float]) -> list[float]:
    """The ratio ``theirs`` ÷ ``ours`` of each round: the n-th runs of two ways of
    ``alternating_rounds`` ran in the same round, one right after the other."""
    if len(ours) != len(theirs):
        raise ValueError(f"{len(ours)} rounds beside {len(theirs)}: the runs pair by round")
    return [their / our for our, their in zip(ours, theirs, strict=True)]


def ratio_shown(ours: list[float], theirs: list[float]) -> str:
    """The median and range [lowest-highest] of the per-round ratios ``theirs`` ÷ ``ours``."""
    ratios = round_ratios(ours, theirs)
    return f"{statistics.median(ratios):.2f}x [{min(ratios):.2f}-{max(ratios):.2f}]"


def comparison_line(
    label: str,
    ours: list[float],
    peer: list[float],
    peer_label: str,
    target: str = "",
    scale: float = 1.0,
    unit: str = "s",
    ours_label: str = "pavix",
) -> str:
    """One bench row: pavix's and the peer's median with their range, and the ratio (peer ÷
    pavix: above 1 is pavix faster) with its range over the rounds, beside the target.
    ``ours_label`` names pavix's way where the row compares two of pavix's roads."""
    text = (
        f"{label}: {ours_label} {shown(ours, scale, unit)}, "
        f"{peer_label} {shown(peer, scale, unit)}, ratio {ratio_shown(ours, peer)}"
    )
    return f"{text} (target {target})" if target else text


def machine_load() -> str:
    """The load averages (1, 5, 15 minutes): the machine is shared, and figures move with it."""
    return "load " + " ".join(f"{value:.1f}" for value in os.getloadavg())


def timed(call: Callable[[], object], collector_paused: bool = False) -> Callable[[], float]:
    """A way for ``alternating_rounds`` that runs ``call`` once in this interpreter and
    returns its seconds; with ``collector_paused``, after a full collection and with the
    collector off while it runs (the objects the other ways left are not this way's cost)."""

    def way() -> float:
        if collector_paused:
            gc.collect()
            gc.disable()
        try:
            start = time.perf_counter()
            call()
            return time.perf_counter() - start
        finally:
            if collector_paused:
                gc.enable()

    return way


def median_line(label: str, values: list[float], scale: float = 1.0, unit: str = "s") -> str:
    """One row of a call that has no peer: its median and range."""
    return f"{label}: median {shown(values, scale, unit)} over {len(values)} rounds"


def readable_scale(seconds: dict[str, list[float]]) -> tuple[float, str]:
    """Milliseconds when the fastest way's median is under a second, so that the short runs
    keep three figures; seconds otherwise."""
    fastest = min(statistics.median(values) for values in seconds.values())
    return (1e3, "ms") if fastest < 1 else (1.0, "s")


def compare_ways(
    label: str,
    ways: dict[str, Callable[[], float]],
    rounds: int,
    target: str = "",
    scale: float = 1.0,
    unit: str = "s",
) -> dict[str, list[float]]:
    """Runs ``ways`` (pavix's first, then its peers) alternating for ``rounds`` rounds and
    prints one row: pavix beside the fastest peer (the lowest median), the ratio and its range
    beside the target, then every other way's median and range. The seconds of every way, by
    label."""
    seconds = alternating_rounds(ways, rounds)
    ours, *peers = ways
    if (scale, unit) == (1.0, "s"):
        scale, unit = readable_scale(seconds)
    line = comparison_line_fastest(label, seconds, ours, peers, target, scale, unit)
    print(f"{line}; {machine_load()}", flush=True)
    return seconds


def comparison_line_fastest(
    label: str,
    seconds: dict[str, list[float]],
    ours: str,
    peers: list[str],
    target: str = "",
    scale: float = 1.0,
    unit: str = "s",
) -> str:
    """``comparison_line`` of ``ours`` beside the fastest of ``peers`` (the lowest median),
    followed by the median and range of every other way in ``seconds``."""
    fastest = min(peers, key=lambda peer: statistics.median(seconds[peer]))
    line = comparison_line(label, seconds[ours], seconds[fastest], fastest, target, scale, unit)
    others = [way for way in seconds if way not in (ours, fastest)]
    for way in others:
        line += f"; {way} {shown(seconds[way], scale, unit)}"
    return line


def child_rounds(script: str, ways: dict[str, tuple[str, Path]], rounds: int) -> dict:
    """Each of ``ways`` (label to the script's way and its input) run in a fresh interpreter
    once per round, alternating as ``alternating_rounds`` does; every run's result, by label."""
    results = {label: [] for label in ways}

    def run(label: str) -> float:
        results[label].append(run_measured(script, *ways[label]))
        return results[label][-1]["seconds"]

    alternating_rounds({label: lambda label=label: run(label) for label in ways}, rounds)
    return results


def seconds_of(results: dict) -> dict[str, list[float]]:
    """The seconds of every run of ``child_rounds``' results, by label."""
    return {label: [run["seconds"] for run in runs] for label, runs in results.items()}


def peak_of(runs: list[dict]) -> float:
    """The highest peak RSS (MB) among the runs of one way."""
    return max(run["peak_mb"] for run in runs)


def compare_children(
    script: str,
    label: str,
    path: Path,
    ours: dict[str, str],
    peers: dict[str, str],
    rounds: int,
    targets: dict[str, str] | None = None,
) -> dict:
    """pavix's ways and the peers' (label to the script's way) on ``path``, each run in a
    fresh interpreter, all alternating for ``rounds`` rounds; prints a row per pavix way
    beside the fastest peer (with its target from ``targets``), then each way's highest
    peak RSS. Every run's result, by label."""
    ways = {name: (way, path) for name, way in {**ours, **peers}.items()}
    results = child_rounds(script, ways, rounds)
    seconds = seconds_of(results)
    scale, unit = readable_scale(seconds)
    size = path.stat().st_size / 1e6
    print(f"{label} ({size:.2f} MB input, {rounds} rounds; {machine_load()})", flush=True)
    for name in ours:
        row = {name: seconds[name], **{peer: seconds[peer] for peer in peers}}
        target = (targets or {}).get(name, "")
        line = comparison_line_fastest(name, row, name, list(peers), target, scale, unit)
        print(f"  {line}", flush=True)
    peaks = ", ".join(f"{name} {peak_of(runs):.0f}" for name, runs in results.items())
    print(f"  peak RSS MB: {peaks}", flush=True)
    return results


def _postmaster(dsn):
    import psycopg

    with psycopg.connect(dsn) as conn:
        folder = conn.execute("SHOW data_directory").fetchone()[0]
    with open(os.path.join(folder, "postmaster.pid")) as pid_file:
        return int(pid_file.readline())


def _ticks(fields, first):
    return int(fields[first]) + int(fields[first + 1])


def server_cpu_seconds(dsn):
    """The CPU seconds the cluster's processes have used: the postmaster's ended children
    (cutime, cstime) and every live child's own (utime, stime). Read from /proc: the cluster
    runs on this machine."""
    postmaster = _postmaster(dsn)
    with open(f"/proc/{postmaster}/stat") as stat:
        ticks = _ticks(stat.read().rsplit(")", 1)[1].split(), 13)
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == postmaster:
            ticks += _ticks(fields, 11)
    return ticks / os.sysconf("SC_CLK_TCK")


@contextlib.contextmanager
def fresh_database(dsn):
    """A new database of the server ``dsn`` names, for the block: its connection string;
    dropped when the block ends."""
    import psycopg
    from psycopg.conninfo import make_conninfo

    name = f"pavix_bench_{uuid.uuid4().hex[:10]}"
    admin_dsn = make_conninfo(dsn, dbname="postgres")
    with psycopg.connect(admin_dsn, autocommit=True) as admin:
        admin.execute(f'CREATE DATABASE "{name}"')
    try:
        yield make_conninfo(dsn, dbname=name)
    finally:
        with psycopg.connect(admin_dsn, autocommit=True) as admin:
            admin.execute(f'DROP DATABASE IF EXISTS "{name}" WITH (FORCE)')
