"""The turns every benchmark takes and the rows it prints (bench/_measured_run.py)."""

import asyncio
import gc
import importlib.util
from pathlib import Path

import pytest

_spec = importlib.util.spec_from_file_location(
    "_pavix_bench_measured_run",
    Path(__file__).resolve().parents[2] / "bench" / "_measured_run.py",
)
measured_run = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(measured_run)

# Four rounds of three ways: as given, reversed, as given, reversed.
EXPECTED_ORDER = list("abc") + list("cba") + list("abc") + list("cba")


def three_ways(make):
    return {label: make(label) for label in "abc"}


def test_ways_alternate_with_the_order_reversed_every_other_round():
    calls = []

    def way(label):
        return lambda: calls.append(label) or float(len(calls))

    seconds = measured_run.alternating_rounds(three_ways(way), 4)
    assert calls == EXPECTED_ORDER
    # Every way keeps its own seconds (here its place in the calls), round by round.
    assert seconds["a"] == [1.0, 6.0, 7.0, 12.0]


def test_coroutine_ways_take_the_same_turns():
    calls = []

    def way(label):
        async def run():
            calls.append(label)
            return 0.0

        return run

    asyncio.run(measured_run.alternating_rounds_async(three_ways(way), 4))
    assert calls == EXPECTED_ORDER


def test_a_row_stands_beside_the_peer_of_the_lowest_median():
    # "steady" has the lowest median, "lucky" the fastest single run: the row takes the
    # median, so one lucky run does not make a peer look faster than it is.
    seconds = {
        "pavix": [1.0, 2.0, 3.0],
        "lucky": [0.5, 5.0, 6.0],
        "steady": [4.0, 4.0, 100.0],
    }
    line = measured_run.comparison_line_fastest(
        "row", seconds, "pavix", ["lucky", "steady"], ">= 1x"
    )
    assert line == (
        "row: pavix 2.00 s [1.00-3.00], steady 4.00 s [4.00-100.00], "
        "ratio 4.00x [2.00-33.33] (target >= 1x); lucky 5.00 s [0.50-6.00]"
    )


def test_the_ratio_pairs_the_runs_of_each_round():
    # Each round's two runs ran side by side, so a slow round slows both: the ratios of the
    # rounds stay steady where the ratio of the medians would mix a slow round with a quick
    # one.
    ours = [1.0, 10.0, 2.0, 20.0]
    theirs = [2.0, 20.0, 4.0, 40.0]
    assert measured_run.ratio_shown(ours, theirs) == "2.00x [2.00-2.00]"
    with pytest.raises(ValueError, match="pair by round"):
        measured_run.round_ratios(ours, theirs[:3])


@pytest.mark.parametrize(
    ("fastest", "expected"),
    [(0.999, (1e3, "ms")), (1.0, (1.0, "s"))],
)
def test_rows_under_a_second_are_shown_in_milliseconds(fastest, expected):
    assert measured_run.readable_scale({"pavix": [fastest], "peer": [5.0]}) == expected


@pytest.mark.parametrize("raises", [False, True])
def test_a_timed_way_pauses_the_collector_only_while_it_runs(raises):
    seen = []

    def call():
        seen.append(gc.isenabled())
        if raises:
            raise RuntimeError("the way failed")

    way = measured_run.timed(call, collector_paused=True)
    assert gc.isenabled()
    if raises:
        with pytest.raises(RuntimeError):
            way()
    else:
        assert way() >= 0
    assert seen == [False]
    assert gc.isenabled()


def loaded_fresh():
    """bench/_measured_run.py loaded again, reading the environment as a benchmark starts."""
    module = importlib.util.module_from_spec(_spec)
    _spec.loader.exec_module(module)
    return module


@pytest.mark.parametrize(("smoke", "size"), [("1", 1), ("0", 500), (None, 500)])
def test_the_smoke_pass_takes_the_tiny_size(monkeypatch, smoke, size):
    if smoke is None:
        monkeypatch.delenv("PAVIX_BENCH_SMOKE", raising=False)
    else:
        monkeypatch.setenv("PAVIX_BENCH_SMOKE", smoke)
    assert loaded_fresh().sized(500, 1) == size


def test_a_bench_needing_the_server_says_so_without_it(monkeypatch):
    monkeypatch.delenv("PAVIX_TEST_DSN", raising=False)
    with pytest.raises(SystemExit, match="^PAVIX_TEST_DSN is not set"):
        measured_run.server_dsn()
    monkeypatch.setenv("PAVIX_TEST_DSN", "host=/tmp/x dbname=y")
    assert measured_run.server_dsn() == "host=/tmp/x dbname=y"
