import asyncio
import gc
import threading
import time

import pytest
from bridge_probes import TIMEOUT, CountingSource, consume, kind_of, record_runs, run

from pavix.parsers.async_bridge import AsyncExtractionBatch, AsyncExtractionBridge


@pytest.mark.parametrize(
    ("maxsize", "batch_size", "error", "message"),
    [
        (0, 128, ValueError, "maxsize must be at least 1"),
        (4, 0, ValueError, "batch_size must be at least 1"),
        (0, 0, ValueError, "maxsize must be at least 1"),
        (-3, 5, ValueError, "maxsize must be at least 1"),
        ("4", 128, TypeError, "int object expected; got str"),
        (4, 1.5, TypeError, "int object expected; got float"),
    ],
)
def test_bad_sizes_are_refused_at_construction(maxsize, batch_size, error, message):
    with pytest.raises(error, match=message):
        AsyncExtractionBridge(lambda: iter(()), maxsize=maxsize, batch_size=batch_size)


def test_batch_source_refuses_a_zero_maxsize():
    with pytest.raises(ValueError, match="maxsize must be at least 1"):
        AsyncExtractionBridge.from_batches(lambda: iter(()), maxsize=0)


MARKER = ("marker",)


@pytest.mark.parametrize(
    ("size", "maxsize", "batch_size", "runs"),
    [
        (0, 4, 128, [[("end", 0)]]),
        (128, 4, 128, [[("items", 128), ("end", 0)]]),
        (300, 4, 128, [[("items", 128), ("items", 128), ("end", 44)]]),
        (500, 4, 128, [[("items", 128)] * 3 + [MARKER], [("end", 116)]]),
        (628, 4, 128, [[("items", 128)] * 3 + [MARKER], [("items", 128), ("end", 116)]]),
        (5, 1, 2, [[("items", 2), MARKER], [("items", 2), MARKER], [("end", 1)]]),
        (5, 2, 2, [[("items", 2), MARKER], [("items", 2), MARKER], [("end", 1)]]),
        (6, 3, 2, [[("items", 2), ("items", 2), MARKER], [("items", 2), ("end", 0)]]),
    ],
)
def test_item_source_is_read_in_windows(size, maxsize, batch_size, runs):
    source = CountingSource(size)
    bridge = AsyncExtractionBridge(lambda: source, maxsize=maxsize, batch_size=batch_size)
    recorded = record_runs(bridge)
    items, how = run(consume(bridge))
    assert (items, how) == (list(range(size)), "end")
    assert recorded == runs
    assert source.closed == 1 and bridge._closed


def test_next_window_starts_only_once_the_consumer_has_emptied_the_queue():
    source = CountingSource(500)
    bridge = AsyncExtractionBridge(lambda: source)

    async def scenario():
        seen = []
        for _ in range(384):
            await bridge.__anext__()
            seen.append(source.taken)
        await asyncio.sleep(0.2)  # time enough for a run that should not start
        ahead = source.taken
        await bridge.__anext__()
        await bridge.aclose()
        return seen, ahead

    seen, ahead = run(scenario())
    assert max(seen) == 384 and ahead == 384


def test_factory_runs_once_on_a_worker_thread():
    calls = []
    source = CountingSource(10)

    def factory():
        calls.append(threading.get_ident())
        return source

    items, _ = run(consume(AsyncExtractionBridge(factory, batch_size=3)))
    assert items == list(range(10))
    assert len(calls) == 1 and calls[0] != threading.get_ident()
    assert threading.get_ident() not in source.threads


def test_error_after_three_items_comes_after_those_three():
    error = LookupError("boom")
    source = CountingSource(10, fail_at=3, error=error)
    bridge = AsyncExtractionBridge(lambda: source)

    async def scenario():
        items = [await bridge.__anext__() for _ in range(3)]
        with pytest.raises(LookupError) as raised:
            await bridge.__anext__()
        with pytest.raises(StopAsyncIteration):
            await bridge.__anext__()
        return items, raised.value

    items, raised = run(scenario())
    assert items == [0, 1, 2] and raised is error
    assert source.closed == 1


@pytest.mark.parametrize("source_kind", ["items", "batches"])
def test_factory_error_is_raised_by_the_first_next(source_kind):
    error = KeyError("no file")

    def factory():
        raise error

    if source_kind == "items":
        bridge = AsyncExtractionBridge(factory)
    else:
        bridge = AsyncExtractionBridge.from_batches(factory)

    async def scenario():
        with pytest.raises(KeyError) as raised:
            await bridge.__anext__()
        return raised.value

    assert run(scenario()) is error
    assert bridge._iterator is None and bridge._batch_iterator is None


def test_batch_source_hands_lists_over_one_window_at_a_time():
    a, b = object(), object()
    first = [a]
    bridge = AsyncExtractionBridge.from_batches(lambda: iter([first, [], [b]]), maxsize=2)
    recorded = record_runs(bridge)
    handed = []

    async def scenario():
        handed.append(await bridge.__anext__())
        handed.append(bridge._current_batch)
        rest = await consume(bridge)
        return rest

    rest, how = run(scenario())
    assert handed == [a, first] and handed[1] is first  # the source's own list, not a copy
    assert (rest, how) == ([b], "end")
    assert recorded == [[("items", 1), MARKER], [MARKER], [("items", 1), MARKER], [("end", 0)]]


def test_batch_source_yielding_something_else_fails_after_the_earlier_lists():
    bridge = AsyncExtractionBridge.from_batches(lambda: iter([[1, 2], [3], (4,), [5]]))

    async def scenario():
        items = [await bridge.__anext__() for _ in range(3)]
        with pytest.raises(TypeError, match="list object expected; got tuple"):
            await bridge.__anext__()
        return items

    assert run(scenario()) == [1, 2, 3]


def test_batch_source_never_calls_the_item_factory():
    bridge = AsyncExtractionBridge.from_batches(lambda: iter([[1]]))
    bridge._iterator_factory = lambda: pytest.fail("item factory called")
    assert run(consume(bridge)) == ([1], "end")


def test_close_before_the_first_next_reads_and_closes_nothing():
    calls = []
    bridge = AsyncExtractionBridge(lambda: calls.append("factory") or iter(()))

    async def scenario():
        await bridge.aclose()
        return await consume(bridge)

    assert run(scenario()) == ([], "end")
    assert calls == []


def test_close_from_two_tasks_runs_one_closing_procedure():
    source = CountingSource(1000)
    bridge = AsyncExtractionBridge(lambda: source)
    closings = []
    close = bridge._close

    async def counted_close():
        closings.append(1)
        await close()

    bridge._close = counted_close

    async def scenario():
        await bridge.__anext__()
        await asyncio.gather(bridge.aclose(), bridge.aclose())
        await bridge.aclose()

    run(scenario())
    assert closings == [1] and source.closed == 1


def test_context_manager_closes_and_lets_the_error_go_on():
    source = CountingSource(1000)
    bridge = AsyncExtractionBridge(lambda: source)
    error = RuntimeError("consumer failed")

    async def scenario():
        async with bridge as entered:
            assert entered is bridge
            async for item in bridge:
                if item == 5:
                    raise error

    with pytest.raises(RuntimeError) as raised:
        run(scenario())
    assert raised.value is error
    assert bridge._closed and source.closed == 1 and bridge._queue.empty()


def test_source_is_closed_once_on_a_worker_thread_and_one_without_close_is_detached():
    source = CountingSource(3)
    bridge = AsyncExtractionBridge(lambda: source)
    run(consume(bridge))
    run(consume(bridge))  # iterating again continues where it stopped: at the end
    assert source.closed == 1 and threading.get_ident() not in source.close_threads

    plain = AsyncExtractionBridge(lambda: iter([1, 2]))
    assert run(consume(plain)) == ([1, 2], "end")
    assert plain._iterator is None


def test_consumer_stopping_early_stops_the_run_before_the_source_is_closed():
    source = CountingSource(100_000)
    bridge = AsyncExtractionBridge(lambda: source, maxsize=1, batch_size=1)

    async def scenario():
        first = await bridge.__anext__()
        await bridge.aclose()
        return first

    assert run(scenario()) == 0
    assert source.closed == 1 and source.taken == source.taken_when_closed
    assert source.taken <= 3 and bridge._queue.empty() and bridge._producer is None


def test_cancelled_next_loses_no_batch():
    source = CountingSource(300)
    source.gate.clear()
    bridge = AsyncExtractionBridge(lambda: source)

    async def scenario():
        waiting = asyncio.ensure_future(bridge.__anext__())
        await asyncio.sleep(0.05)
        waiting.cancel()
        with pytest.raises(asyncio.CancelledError):
            await waiting
        source.gate.set()
        return await consume(bridge)

    assert run(scenario()) == (list(range(300)), "end")


def test_consumer_cancelled_while_a_finished_window_ends_does_not_hang_the_next_one():
    source = CountingSource(20)
    bridge = AsyncExtractionBridge(lambda: source, maxsize=2, batch_size=5)
    put = bridge._put

    def slow_to_return(loop, batch):
        done = put(loop, batch)
        if batch.window_done:
            time.sleep(0.4)  # the worker thread returns well after its marker was taken
        return done

    bridge._put = slow_to_return

    async def scenario():
        items = [await bridge.__anext__() for _ in range(5)]
        taking_marker = asyncio.ensure_future(bridge.__anext__())
        await asyncio.sleep(0.15)
        assert not taking_marker.done()
        taking_marker.cancel()
        with pytest.raises(asyncio.CancelledError):
            await taking_marker
        rest, how = await asyncio.wait_for(consume(bridge), 3)
        return items + rest, how

    assert run(scenario()) == (list(range(20)), "end")


def test_close_wakes_a_consumer_blocked_on_the_queue():
    source = CountingSource(10)
    source.gate.clear()
    bridge = AsyncExtractionBridge(lambda: source)

    async def scenario():
        blocked = asyncio.ensure_future(bridge.__anext__())
        await asyncio.sleep(0.05)
        closing = asyncio.ensure_future(bridge.aclose())
        await asyncio.sleep(0.05)
        source.gate.set()  # lets the run reach its next test of the stop event
        await asyncio.wait_for(closing, 2)
        with pytest.raises(StopAsyncIteration):
            await asyncio.wait_for(blocked, 2)

    run(scenario())
    assert source.closed == 1 and bridge._queue.empty()


def test_two_consumers_share_the_items_without_loss():
    bridge = AsyncExtractionBridge(lambda: iter(range(1000)), maxsize=2, batch_size=7)

    async def scenario():
        return await asyncio.gather(consume(bridge), consume(bridge))

    (first, _), (second, _) = run(scenario())
    assert sorted(first + second) == list(range(1000))
    assert first == sorted(first) and second == sorted(second)


def test_closing_failure_reaches_every_awaiter():
    class Unclosable(CountingSource):
        def close(self):
            raise OSError("cannot close")

    bridge = AsyncExtractionBridge(lambda: Unclosable(3))

    async def scenario():
        items = [await bridge.__anext__() for _ in range(3)]
        with pytest.raises(OSError, match="cannot close"):
            await bridge.__anext__()  # the end closes the bridge, which fails
        with pytest.raises(OSError, match="cannot close"):
            await bridge.aclose()
        with pytest.raises(StopAsyncIteration):
            await bridge.__anext__()
        return items

    assert run(scenario()) == [0, 1, 2]


def test_dropped_bridge_only_sets_its_stop_event():
    source = CountingSource(10)
    bridge = AsyncExtractionBridge(lambda: source)
    stop = bridge._stop
    del bridge
    gc.collect()
    assert stop.is_set() and source.closed == 0


@pytest.mark.parametrize(
    ("fields", "kind"),
    [
        ((), ("items", 0)),
        (([1, 2],), ("items", 2)),
        (([1], None, True), ("end", 1)),
        ((None, ValueError("x")), ("error", 0)),
        ((None, None, False, True), ("marker",)),
    ],
)
def test_batch_record_fields_in_order(fields, kind):
    assert kind_of(AsyncExtractionBatch(*fields)) == kind


@pytest.mark.parametrize(
    "keywords",
    [{"items": (1,)}, {"done": 1}, {"window_done": "yes"}],
)
def test_batch_record_checks_its_fields(keywords):
    with pytest.raises(TypeError):
        AsyncExtractionBatch(**keywords)


def test_batch_record_takes_any_error_and_is_generic():
    assert AsyncExtractionBatch(error="not an exception").error == "not an exception"
    assert AsyncExtractionBatch[int] is not None
    assert AsyncExtractionBridge[str] is not None


def test_consumer_cancelled_while_closing_on_a_failure_leaves_it_to_the_next_call():
    class SlowToClose(CountingSource):
        def close(self):
            time.sleep(0.3)
            super().close()

    error = LookupError("read failed")
    source = SlowToClose(10, fail_at=1, error=error)
    bridge = AsyncExtractionBridge(lambda: source, batch_size=2)

    async def scenario():
        first = await bridge.__anext__()
        closing = asyncio.ensure_future(bridge.__anext__())
        await asyncio.sleep(0.1)
        assert not closing.done()
        closing.cancel()
        with pytest.raises(asyncio.CancelledError):
            await closing
        with pytest.raises(LookupError) as raised:
            await bridge.__anext__()
        with pytest.raises(StopAsyncIteration):
            await bridge.__anext__()
        return first, raised.value

    assert run(scenario()) == (0, error)
    assert source.closed == 1


def test_close_stops_a_run_in_the_middle_of_filling_a_batch():
    class Slow(CountingSource):
        def __next__(self):
            time.sleep(0.001)
            return super().__next__()

    source = Slow(100_000)
    bridge = AsyncExtractionBridge(lambda: source, batch_size=50_000)

    async def scenario():
        waiting = asyncio.ensure_future(bridge.__anext__())
        await asyncio.sleep(0.1)
        await asyncio.wait_for(bridge.aclose(), 1.0)
        with pytest.raises(StopAsyncIteration):
            await waiting

    run(scenario())
    # The items of the unfinished batch are dropped; reading stopped at the next item.
    assert 0 < source.taken == source.taken_when_closed < 5_000


def test_factory_returning_something_that_is_no_iterator_fails_as_next_would():
    bridge = AsyncExtractionBridge(lambda: [1, 2, 3])

    async def scenario():
        with pytest.raises(TypeError, match="'list' object is not an iterator"):
            await bridge.__anext__()

    run(scenario())


def test_hand_over_is_given_up_without_an_error(recwarn):
    bridge = AsyncExtractionBridge(lambda: iter(()))
    closed_loop = asyncio.new_event_loop()
    closed_loop.close()
    assert bridge._put(closed_loop, AsyncExtractionBatch([1])) is False
    bridge._stop.set()
    open_loop = asyncio.new_event_loop()
    try:
        assert bridge._put(open_loop, AsyncExtractionBatch([1])) is False
    finally:
        open_loop.close()
    gc.collect()
    assert not [w for w in recwarn if "never awaited" in str(w.message)]


@pytest.mark.parametrize(("maxsize", "handed_over"), [(1, 0), (2, 2), (4, 4)])
def test_only_a_queue_of_one_makes_the_worker_wait_for_the_loop(maxsize, handed_over):
    # While the loop thread is busy, a worker whose window fits the queue hands over its
    # whole window and returns; with a queue of one it waits for each batch to be taken.
    started, go = threading.Event(), threading.Event()

    def factory():
        started.set()
        go.wait(TIMEOUT)  # reading begins only once the loop thread is busy
        return iter(range(100))

    bridge = AsyncExtractionBridge(factory, maxsize=maxsize, batch_size=2)
    returned = []
    put = bridge._put

    def recording_put(loop, batch):
        done = put(loop, batch)
        returned.append(done)
        return done

    bridge._put = recording_put

    async def scenario():
        first = asyncio.ensure_future(bridge.__anext__())
        while not started.is_set():  # the run has started on its worker
            await asyncio.sleep(0.001)
        go.set()
        time.sleep(0.3)  # the loop thread is busy
        during = len(returned)
        rest, _ = await consume(bridge)
        return during, [await first, *rest]

    during, items = run(scenario())
    assert during == handed_over and items == list(range(100))


def test_end_after_a_cancelled_closing_waits_for_the_source_to_close():
    # The consumer that reaches the end starts the closing and is cancelled while it runs;
    # the next call must not report the end before the source is closed.
    source = CountingSource(4)
    bridge = AsyncExtractionBridge(lambda: source, maxsize=4, batch_size=83)

    async def scenario():
        items = [await bridge.__anext__() for _ in range(4)]
        ending = asyncio.ensure_future(bridge.__anext__())
        for _ in range(2):
            await asyncio.sleep(0)
        ending.cancel()
        with pytest.raises((asyncio.CancelledError, StopAsyncIteration)):
            await ending
        with pytest.raises(StopAsyncIteration):
            await bridge.__anext__()
        return items, source.closed

    assert run(scenario()) == ([0, 1, 2, 3], 1)


# The step per item runs natively: `__anext__` returns an awaitable that takes its item only
# when it runs, so it behaves like the coroutine of an `async def __anext__`.


async def bridge_with_batch_in_hand(items):
    """A bridge over `items` (one batch) whose first item has been taken."""
    bridge = AsyncExtractionBridge.from_batches(lambda: iter([list(items)]))
    first = await bridge.__anext__()
    return bridge, first


def test_an_anext_cancelled_before_it_runs_takes_no_item():
    async def scenario():
        bridge, first = await bridge_with_batch_in_hand(range(5))
        task = asyncio.ensure_future(bridge.__anext__())
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task
        never_awaited = bridge.__anext__()
        never_awaited.close()
        del never_awaited
        rest = [item async for item in bridge]
        return [first, *rest]

    assert run(scenario()) == [0, 1, 2, 3, 4]


def test_anext_awaitables_run_in_the_order_they_are_awaited():
    async def scenario():
        bridge, _ = await bridge_with_batch_in_hand(range(5))
        early, late = bridge.__anext__(), bridge.__anext__()
        second = await late
        first = await early
        await bridge.aclose()
        return second, first

    assert run(scenario()) == (1, 2)


def test_an_anext_awaitable_is_a_coroutine_for_asyncio_and_runs_once():
    async def scenario():
        bridge, _ = await bridge_with_batch_in_hand(range(3))
        awaitable = bridge.__anext__()
        assert asyncio.iscoroutine(awaitable)
        assert await asyncio.create_task(awaitable) == 1
        with pytest.raises(RuntimeError, match="already awaited"):
            await awaitable
        await bridge.aclose()

    run(scenario())


@pytest.mark.parametrize("item", [(1, 2), ValueError("an item, not a failure"), None])
def test_items_of_any_kind_arrive_unchanged_through_send(item):
    async def scenario():
        bridge, _ = await bridge_with_batch_in_hand(["first", item])
        awaitable = bridge.__anext__()
        with pytest.raises(StopIteration) as stopped:
            awaitable.send(None)
        await bridge.aclose()
        return stopped.value.value

    assert run(scenario()) is item


def test_throw_into_an_anext_that_has_not_run_raises_and_takes_nothing():
    async def scenario():
        bridge, _ = await bridge_with_batch_in_hand(range(3))
        awaitable = bridge.__anext__()
        with pytest.raises(KeyError):
            awaitable.throw(KeyError("thrown"))
        rest = [item async for item in bridge]
        return rest

    assert run(scenario()) == [1, 2]


def test_the_waiting_coroutine_gets_what_is_thrown_into_the_awaitable():
    source = CountingSource(3)
    source.gate.clear()  # the producer blocks: the consumer waits for the first batch
    bridge = AsyncExtractionBridge(lambda: source)

    async def scenario():
        awaitable = bridge.__anext__()
        task = asyncio.ensure_future(awaitable)
        await asyncio.sleep(0.05)
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task
        source.gate.set()
        items = [item async for item in bridge]
        return items

    assert run(scenario()) == [0, 1, 2]


def test_taking_items_from_the_batch_in_hand_starts_no_collection():
    # The awaitable of each step is made again from the memory of dropped ones (more of them
    # dropped at once than are kept), so stepping through a batch allocates no container and
    # never runs the cyclic collector, even with a threshold of one.
    collections = []

    def count(phase, info):
        if phase == "start":
            collections.append(info["generation"])

    async def scenario():
        bridge, first = await bridge_with_batch_in_hand(range(600))
        held = [bridge.__anext__() for _ in range(50)]
        taken = [first, *[await awaitable for awaitable in reversed(held)]]
        del held
        gc.callbacks.append(count)
        threshold = gc.get_threshold()
        gc.set_threshold(1)
        try:
            for _ in range(500):
                taken.append(await bridge.__anext__())
        finally:
            gc.set_threshold(*threshold)
            gc.callbacks.remove(count)
        rest = [item async for item in bridge]
        return taken + rest

    items = run(scenario())
    assert items[:1] == [0] and sorted(items[1:51]) == list(range(1, 51))
    assert items[51:] == list(range(51, 600))
    assert collections == []
