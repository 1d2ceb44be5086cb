"""Running one way of reading in a fresh interpreter, so each way's peak RSS is its own.

A benchmark script calls itself as ``python <script> <way> <path>``; that child measures
the way and prints one JSON line, which the parent reads back.
"""

import json
import resource
import statistics
import subprocess
import sys
import time
from pathlib import Path


def ensure_generated(path: Path, generate, megabytes: int) -> Path:
    """``path``, made by ``generate(path, megabytes)`` the first time it is asked for."""
    if not path.exists():
        print(f"generating {path} ...", flush=True)
        generate(path, megabytes)
    return path


def print_measurement(units: int, start: float) -> None:
    """The child's result: units read, seconds since ``start`` and this process's peak RSS."""
    seconds = time.perf_counter() - start
    peak_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
    print(json.dumps({"units": units, "seconds": seconds, "peak_mb": peak_mb}))


def run_measured(script: str, way: str, path: Path) -> dict:
    """Runs ``script`` for one way in a child interpreter; its result as a dict."""
    output = subprocess.run(
        [sys.executable, script, way, str(path)], check=True, capture_output=True, text=True
    ).stdout
    return json.loads(output.strip().splitlines()[-1])


def spread(values: list[float]) -> str:
    """Median and range of a way's seconds, as one short text."""
    return f"{statistics.median(values):.2f} s [{min(values):.2f}-{max(values):.2f}]"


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
    import gc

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
