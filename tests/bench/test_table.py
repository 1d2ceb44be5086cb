"""The driver that measures the speed table for two installs (bench/table.py)."""

import importlib.util
import sys
from pathlib import Path

import pytest

_spec = importlib.util.spec_from_file_location(
    "_pavix_bench_table", Path(__file__).resolve().parents[2] / "bench" / "table.py"
)
table = importlib.util.module_from_spec(_spec)
# The driver puts bench/ on the path and imports its siblings by bare names ("importers",
# "matching", ...), which would shadow the test folders of those names in this process.
_bench = Path(_spec.origin).parent
_path = list(sys.path)
try:
    _spec.loader.exec_module(table)
finally:
    sys.path[:] = _path
    for _name, _module in list(sys.modules.items()):
        if Path(getattr(_module, "__file__", None) or "/").parent == _bench:
            del sys.modules[_name]


def test_each_install_stands_beside_the_peer_of_its_own_round():
    # The peer's time doubles from round to round, and so does each install's: the ratio of
    # each round stays the same, and the baseline is "before", the current install "after".
    # The CPU seconds move apart from the wall seconds, so each ratio is of its own clock.
    calls = {"peer": 0, "old": 0, "new": 0}

    def ours(python):
        calls[python] += 1
        wall, cpu = {"old": (4.0, 3.0), "new": (1.0, 1.0)}[python]
        return {"seconds": wall * 2 ** calls[python], "cpu_seconds": cpu * 2 ** calls[python]}

    def peer():
        calls["peer"] += 1
        return {"seconds": 2.0 * 2 ** calls["peer"], "cpu_seconds": 3.0 * 2 ** calls["peer"]}

    before, after = table.rounds_of(table.Cell("row", ours, peer), "old", "new", 3)
    assert before == [(0.5, 1.0)] * 3
    assert after == [(2.0, 3.0)] * 3


def test_a_cell_without_a_peer_gives_its_own_figure():
    figures = {"old": 0.030, "new": 0.020}
    cell = table.Cell("import", lambda python: figures[python], unit="ms")
    before, after = table.rounds_of(cell, "old", "new", 2)
    assert (before, after) == ([0.030, 0.030], [0.020, 0.020])
    assert table.figure(after, cell.unit) == "20.00 ms [20.00-20.00]"


@pytest.mark.parametrize(
    ("values", "unit", "shown"),
    [
        (
            [(0.5, 1.0), (2.0, 3.0), (1.0, 2.0)],
            "x",
            "wall 1.00x [0.50-2.00], CPU 2.00x [1.00-3.00]",
        ),
        ([(0.74, 0.8)], "x", "wall 0.74x [0.74-0.74], CPU 0.80x [0.80-0.80]"),
        (
            [(1.0, 2.0, 300.0, 100.0)],
            "x+rss",
            "wall 1.00x [1.00-1.00], CPU 2.00x [2.00-2.00], RSS 300 MB vs 100 MB",
        ),
        ([0.5, 2.0, 1.0], "ratio", "1.00x [0.50-2.00]"),
    ],
)
def test_a_ratio_shows_its_median_and_range(values, unit, shown):
    assert table.figure(values, unit) == shown
