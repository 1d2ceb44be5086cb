"""The bridge against a small model of its windows, over random sizes, queue bounds,
failures, cancelled waits and closes."""

import asyncio
import math

from bridge_probes import CountingSource, record_runs, run
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from pavix.parsers.async_bridge import AsyncExtractionBridge


def model_runs(size, batch_size, maxsize, fail_at):
    """The batches each producer run puts, as the windowed algorithm defines them."""
    window = max(1, maxsize - 1)
    stop_at = size if fail_at is None else fail_at
    final = "end" if fail_at is None else "error"
    runs, position = [], 0
    while True:
        puts = []
        for _ in range(window):
            taken = min(batch_size, stop_at - position)
            position += taken
            if taken < batch_size:
                puts.append((final, taken))
                runs.append(puts)
                return runs
            puts.append(("items", taken))
        puts.append(("marker",))
        runs.append(puts)


def read_ahead_bound(received, batch_size, maxsize):
    """The most items the source may have given once `received` items reached the consumer."""
    window = max(1, maxsize - 1)
    batches = max(1, math.ceil(received / batch_size))
    return math.ceil(batches / window) * window * batch_size


async def next_or_cancelled(bridge, spins):
    """Starts a __anext__, lets the loop run `spins` times, then cancels it. The item it
    got before the cancel, if any."""
    task = asyncio.ensure_future(bridge.__anext__())
    for _ in range(spins):
        await asyncio.sleep(0)
    task.cancel()
    try:
        return [await task]
    except asyncio.CancelledError:
        return []


async def drive(bridge, source, cancel_at, spins, batch_size, maxsize):
    items, bound_kept = [], True
    while True:
        if len(items) in cancel_at:
            cancel_at = cancel_at - {len(items)}
            try:
                items += await next_or_cancelled(bridge, spins)
            except (StopAsyncIteration, LookupError) as ended:
                return items, type(ended), bound_kept
            continue
        try:
            items.append(await bridge.__anext__())
        except (StopAsyncIteration, LookupError) as ended:
            return items, type(ended), bound_kept
        bound_kept &= source.taken <= read_ahead_bound(len(items), batch_size, maxsize)


sizes = st.integers(0, 700)
batch_sizes = st.integers(1, 150)
maxsizes = st.integers(1, 6)


@settings(max_examples=80, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(
    sizes,
    batch_sizes,
    maxsizes,
    st.data(),
    st.sets(st.integers(0, 700), max_size=6),
    st.integers(0, 4),
)
def test_windows_and_items_follow_the_model(size, batch_size, maxsize, data, cancel_at, spins):
    fail_at = data.draw(st.one_of(st.none(), st.integers(0, size)), label="fail_at")
    source = CountingSource(size, fail_at=fail_at)
    bridge = AsyncExtractionBridge(lambda: source, maxsize=maxsize, batch_size=batch_size)
    recorded = record_runs(bridge)
    items, ended, bound_kept = run(
        drive(bridge, source, cancel_at, spins, batch_size, maxsize), timeout=20
    )
    stop_at = size if fail_at is None else fail_at
    assert items == list(range(stop_at))
    assert ended is (StopAsyncIteration if fail_at is None else LookupError)
    assert recorded == model_runs(size, batch_size, maxsize, fail_at)
    assert bound_kept and source.closed == 1 and bridge._queue.empty()


@settings(max_examples=60, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(st.integers(1, 700), batch_sizes, maxsizes, st.data(), st.integers(0, 4), st.booleans())
def test_close_at_any_point_ends_everything_without_a_hang(
    size, batch_size, maxsize, data, spins, with_pending_next
):
    close_after = data.draw(st.integers(0, size - 1), label="close_after")
    source = CountingSource(size)
    opened = []
    bridge = AsyncExtractionBridge(
        lambda: opened.append(1) or source, maxsize=maxsize, batch_size=batch_size
    )

    async def scenario():
        items = [await bridge.__anext__() for _ in range(close_after)]
        pending = None
        if with_pending_next:
            pending = asyncio.ensure_future(bridge.__anext__())
        for _ in range(spins):
            await asyncio.sleep(0)
        await bridge.aclose()
        if pending is not None:
            try:
                items.append(await pending)
            except StopAsyncIteration:
                pass
        try:
            await bridge.__anext__()
        except StopAsyncIteration:
            return items
        raise AssertionError("a closed bridge handed out an item")

    items = run(scenario(), timeout=20)
    assert items == list(range(len(items))) and len(items) in (close_after, close_after + 1)
    # A source is closed exactly when it was opened, and read no further after that.
    assert source.closed == len(opened) <= 1 and (close_after == 0 or opened)
    assert bridge._queue.empty() and bridge._producer is None
    if opened:
        assert source.taken == source.taken_when_closed


def test_model_of_the_documented_cases():
    assert model_runs(500, 128, 4, None) == [[("items", 128)] * 3 + [("marker",)], [("end", 116)]]
    assert model_runs(300, 128, 4, None) == [[("items", 128), ("items", 128), ("end", 44)]]
    assert model_runs(128, 128, 4, None) == [[("items", 128), ("end", 0)]]
    assert model_runs(10, 128, 4, 3) == [[("error", 3)]]
