"""Asynchronous iteration over a blocking source of items, read on worker threads.

A bridge turns a blocking source (an iterator of items, or of ready lists of items) into an
asynchronous iterator for the caller's event loop. The source is read on worker threads of the
loop's default executor, in windows; items cross to the loop in batches through a bounded
queue, and a failure of the source travels through the same queue, after the items read
before it.

How a bridge runs (who wakes whom)::

    consumer task (event loop)                   producer run (worker thread)
    --------------------------                   ----------------------------
    __anext__: current batch used up, queue
    empty, no unfinished run  ---- starts ---->  reads at most W = max(1, maxsize - 1)
                                                 batches, testing the stop event before
    awaits queue.get()  <------- each put -----  every source step; each put is submitted
                                                 to the loop (with maxsize 1, waited for
                                                 0.05 s at a time and given up once the
                                                 stop event is set; a larger queue always
                                                 has room for a whole window, so the worker
                                                 does not wait); then puts ONE of: marker
                                                 (window read), end batch (source
                                                 exhausted), error batch (source raised),
                                                 and returns its thread.
    takes the window marker, awaits the run's
    end (shielded), starts the next run once
    the queue is empty.
    aclose(): sets the stop event  ------------> the run stops at its next test.
    closing task: awaits the run, closes the source iterators on a worker thread, empties
    the queue, and wakes a consumer blocked on queue.get() with an end batch.

States: new -> window running <-> between windows -> draining (an error or the end is due
after the current batch) -> closing -> closed. At most one run exists at a time, a run
starts only on an empty queue, so the source is never read more than one window ahead of the
consumer; with maxsize >= 2 a window and its final put fit into the queue and a run never
waits for the consumer.

A failure of the source is never turned into an end: a consumer cancelled while the bridge
closes because of that failure leaves it to be raised by the next call.

Two waits that would never end are ruled out:
- A consumer cancelled while it awaits a run's end after taking its window marker leaves
  that run as the producer. The run puts nothing more, so the next consumer awaits that run
  (not the queue) before it starts the next one.
- A consumer blocked on the queue when the bridge closes is woken with an end batch.

Consumers are served one at a time: a consumer that must wait for a batch holds a lock while
it waits, so two tasks iterating one bridge never overwrite each other's batch.
"""

from __future__ import annotations

import types
from collections.abc import Awaitable, Callable, Iterator
from typing import TYPE_CHECKING, Generic, Protocol, TypeVar

from pavix.pavixcore import parsers as _engine
from pavix.pavixcore import records as _records

if TYPE_CHECKING:
    import asyncio  # imported where it is used: a blocking import never loads it

__all__ = ["AsyncExtractionBatch", "AsyncExtractionBridge"]

T = TypeVar("T")

AsyncExtractionBatch = _records.build(
    __name__,
    globals(),
    "AsyncExtractionBatch",
    {"__class_getitem__": classmethod(types.GenericAlias)},
)

# How collect_batch ended the filling of one batch.
_FULL, _EXHAUSTED, _FAILED, _STOPPED = range(4)

# Seconds a worker waits for one hand-over before it looks at the stop event again.
_HANDOVER_WAIT = 0.05


class _Closable(Protocol):
    def close(self) -> None: ...


def _end_batch(items=None):
    return AsyncExtractionBatch(items, None, True, False)


_WINDOW_MARKER_FIELDS = (None, None, False, True)

# What the consumer holds once its batch is used up and let go (never changed).
_NO_ITEMS: list = []


class AsyncExtractionBridge(_engine.BridgeCursor, Generic[T]):
    """An asynchronous iterator over the items of a blocking source read on worker threads.

    ``iterator_factory`` returns the item iterator; it is called on a worker thread at the
    first ``__anext__``. Items travel in batches of ``batch_size``; at most ``maxsize``
    batches wait in the queue. Close the bridge with ``aclose()`` or ``async with``.
    """

    # Names the file read in a failure of the source; set by the reading function.
    _failure_naming: Callable[[BaseException], None] | None = None

    def __init__(
        self, iterator_factory: Callable[[], Iterator[T]], maxsize: int = 4, batch_size: int = 128
    ) -> None:
        import asyncio  # lazy: a blocking read loads no event loop

        # The batch in hand, the index of its next item and the closing flag live in the
        # native base: `__anext__` hands out the items of a batch without running Python code.
        super().__init__()
        import threading  # loaded by the first bridge, not by importing the pipeline

        self._stop = threading.Event()
        _records.expect(maxsize, int, "int")
        _records.expect(batch_size, int, "int")
        _records.expect_at_least(maxsize, 1, "maxsize")
        _records.expect_at_least(batch_size, 1, "batch_size")
        self._iterator_factory = iterator_factory
        self._iterator = None
        self._batch_iterator_factory = None
        self._batch_iterator = None
        self._queue = asyncio.Queue(maxsize)
        self._window_batches = max(1, maxsize - 1)
        self._batch_size = batch_size
        self._pending_error = None
        self._done_after_batch = False
        self._producer = None
        self._close_task = None
        # The run whose window marker a consumer has taken: it puts nothing more.
        self._finished_window = None
        # A failure of the source taken by a consumer that was cancelled before raising it.
        self._undelivered_error = None
        # True while a consumer awaits the queue; the closing procedure then wakes it.
        self._consumer_waiting = False
        self._consumer_lock = asyncio.Lock()

    @classmethod
    def from_batches(
        cls, batch_iterator_factory: Callable[[], Iterator[list[T]]], maxsize: int = 4
    ) -> AsyncExtractionBridge[T]:
        """A bridge over a source of ready lists; each non-empty list is one batch."""
        bridge = cls(lambda: iter(()), maxsize=maxsize)
        bridge._batch_iterator_factory = batch_iterator_factory
        return bridge

    def __aiter__(self) -> AsyncExtractionBridge[T]:
        return self

    def __anext__(self) -> Awaitable[T]:
        """The next item, the end of the iteration, or the source's failure, as an awaitable.

        The awaitable takes its item when it runs (not when it is made), straight from the
        batch in hand; once that batch is used up it runs ``_next_awaitable``. ``async for``
        calls the same native step without this method (see the end of the module).
        """
        return _engine.next_item(self)

    async def _next_awaitable(self) -> T:
        import asyncio  # lazy: a blocking read loads no event loop

        if self._closed:
            error, self._undelivered_error = self._undelivered_error, None
            if error is not None:
                await self._close_and_raise(error)
            # A consumer cancelled while the bridge closed may have left the closing running:
            # the end is reported only once the source is really closed (its failure, if any,
            # went to the call that closed it).
            closing = self._close_task
            if closing is not None and not closing.done():
                await asyncio.wait({closing})
            raise StopAsyncIteration
        async with self._consumer_lock:
            return await self._next_after_batch()

    async def _next_after_batch(self) -> T:
        if self._batch_index >= len(self._current_batch) and self._current_batch:
            # The used-up batch goes at once, before the next one is built: its items' memory
            # is free again for the next batch instead of adding to what the window holds.
            self._current_batch = _NO_ITEMS
            self._batch_index = 0
        while self._batch_index >= len(self._current_batch):
            if self._closed:
                raise StopAsyncIteration
            if self._pending_error is not None:
                error, self._pending_error = self._pending_error, None
                await self._close_and_raise(error)
            if self._done_after_batch:
                await self.aclose()
                raise StopAsyncIteration
            if not self._queue.empty():
                batch = self._queue.get_nowait()
            else:
                finished = self._finished_window
                if finished is not None and finished is self._producer:
                    await self._await_run(finished)
                    continue
                self._ensure_prefetch()
                self._consumer_waiting = True
                try:
                    batch = await self._queue.get()
                finally:
                    self._consumer_waiting = False
            if batch.window_done:
                run = self._producer
                if run is not None:
                    self._finished_window = run
                    await self._await_run(run)
                continue
            if batch.items:
                self._current_batch = batch.items
                self._batch_index = 0
                self._pending_error = batch.error
                self._done_after_batch = batch.done
                continue
            if batch.error is not None:
                await self._close_and_raise(batch.error)
            if batch.done:
                await self.aclose()
                raise StopAsyncIteration
        item = self._current_batch[self._batch_index]
        self._batch_index += 1
        return item

    async def _close_and_raise(self, error: BaseException) -> None:
        if self._failure_naming is not None:
            self._failure_naming(error)
        # The source's failure is kept until it has been raised: a consumer cancelled while
        # the bridge closes leaves it to the next call instead of turning it into an end.
        import asyncio

        self._undelivered_error = error
        try:
            await self.aclose()
        except asyncio.CancelledError:
            raise
        except BaseException:
            self._undelivered_error = None  # the closing failure is raised in its place
            raise
        self._undelivered_error = None
        raise error

    async def _await_run(self, run: asyncio.Task) -> None:
        # Shielded: cancelling the consumer never cancels the run.
        import asyncio  # lazy: a blocking read loads no event loop

        await asyncio.shield(run)
        if self._producer is run:
            self._producer = None
        if self._finished_window is run:
            self._finished_window = None

    def _ensure_prefetch(self) -> None:
        if (
            self._closed
            or self._stop.is_set()
            or self._pending_error is not None
            or self._done_after_batch
        ):
            return
        run = self._producer
        if run is not None:
            if not run.done():
                return
            self._producer = None
        if not self._queue.empty():
            return
        self._start(self._window_batches)

    def _start(self, max_batches: int) -> None:
        import asyncio  # lazy: a blocking read loads no event loop

        loop = asyncio.get_running_loop()

        def produce() -> None:
            if self._batch_iterator_factory is not None:
                self._produce_from_batches(loop, max_batches)
            else:
                self._produce_from_items(loop, max_batches)

        # Submitted now rather than at the task's first step: the worker starts one loop
        # iteration earlier, and the consumer is waiting for its first batch meanwhile.
        running = loop.run_in_executor(None, produce)

        async def run_on_worker() -> None:
            await running

        self._producer = loop.create_task(run_on_worker())

    def _produce_from_items(self, loop: asyncio.AbstractEventLoop, max_batches: int) -> None:
        if self._iterator is None:
            try:
                self._iterator = self._iterator_factory()
            except BaseException as error:  # the consumer gets whatever the factory raised
                self._put(loop, AsyncExtractionBatch(None, error))
                return
        iterator = self._iterator
        for _ in range(max_batches):
            items, outcome, error = _engine.collect_batch(iterator, self._batch_size, self._stop)
            if outcome == _STOPPED:
                return
            if outcome == _EXHAUSTED:
                self._put(loop, _end_batch(items or None))
                return
            if outcome == _FAILED:
                self._put(loop, AsyncExtractionBatch(items or None, error))
                return
            if not self._put(loop, AsyncExtractionBatch(items)):
                return
        self._put(loop, AsyncExtractionBatch(*_WINDOW_MARKER_FIELDS))

    def _produce_from_batches(self, loop: asyncio.AbstractEventLoop, max_batches: int) -> None:
        if self._batch_iterator is None:
            try:
                self._batch_iterator = self._batch_iterator_factory()
            except BaseException as error:
                self._put(loop, AsyncExtractionBatch(None, error))
                return
        batches = self._batch_iterator
        for _ in range(max_batches):
            if self._stop.is_set():
                return
            try:
                items = next(batches)
                _records.expect(items, list, "list")
            except StopIteration:
                self._put(loop, _end_batch())
                return
            except BaseException as error:
                self._put(loop, AsyncExtractionBatch(None, error))
                return
            if items and not self._put(loop, AsyncExtractionBatch(items)):
                return
        self._put(loop, AsyncExtractionBatch(*_WINDOW_MARKER_FIELDS))

    def _put(self, loop: asyncio.AbstractEventLoop, result: AsyncExtractionBatch) -> bool:
        """Hands one batch to the loop's queue; False when the hand-over was given up."""
        import asyncio  # lazy: a blocking read loads no event loop
        import concurrent.futures

        if self._stop.is_set():
            return False
        if self._window_batches < self._queue.maxsize:
            # A run starts on an empty queue and puts at most maxsize batches (its window
            # and one final batch or marker), so there is always room: the batch is queued
            # in submission order without the worker waiting for the loop to take it.
            try:
                loop.call_soon_threadsafe(self._accept, result)
            except RuntimeError:  # the loop is closed
                return False
            return True
        put = self._queue.put(result)
        try:
            future = asyncio.run_coroutine_threadsafe(put, loop)
        except RuntimeError:  # the loop is closed
            put.close()
            return False
        while True:
            try:
                future.result(timeout=_HANDOVER_WAIT)
                return True
            except concurrent.futures.TimeoutError:
                if self._stop.is_set():
                    future.cancel()
                    return False
            except concurrent.futures.CancelledError:
                return False

    def _accept(self, result: AsyncExtractionBatch) -> None:
        # Runs on the loop. The queue has room by construction; should it ever be full, the
        # batch waits for room rather than being lost.
        import asyncio  # lazy: a blocking read loads no event loop

        try:
            self._queue.put_nowait(result)
        except asyncio.QueueFull:
            asyncio.get_running_loop().create_task(self._queue.put(result))

    async def aclose(self) -> None:
        """Stops the producer, closes the source iterators and empties the bridge."""
        import asyncio  # lazy: a blocking read loads no event loop

        if self._close_task is None:
            self._closed = True
            self._stop.set()
            self._close_task = asyncio.get_running_loop().create_task(self._close())
        await asyncio.shield(self._close_task)

    async def _close(self) -> None:
        import asyncio  # lazy: a blocking read loads no event loop

        failure = None
        run = self._producer
        if run is not None:
            try:
                await asyncio.shield(run)
            except BaseException as error:  # raised again once the bridge is cleaned up
                failure = error
        try:
            self._producer = None
            self._finished_window = None
            await asyncio.get_running_loop().run_in_executor(None, self._close_iterator)
            self._current_batch = []
            self._batch_index = 0
            self._pending_error = None
            self._done_after_batch = True
            while not self._queue.empty():
                self._queue.get_nowait()
        finally:
            if self._consumer_waiting and self._queue.empty():
                self._queue.put_nowait(_end_batch())
        if failure is not None:
            raise failure

    def _close_iterator(self) -> None:
        iterator, self._iterator = self._iterator, None
        batch_iterator, self._batch_iterator = self._batch_iterator, None
        self._close_candidate(iterator)
        self._close_candidate(batch_iterator)

    @staticmethod
    def _close_candidate(candidate: object) -> None:
        close = getattr(candidate, "close", None)
        if close is not None:
            close()

    async def __aenter__(self) -> AsyncExtractionBridge[T]:
        return self

    async def __aexit__(self, exc_type, exc_value, traceback) -> None:
        await self.aclose()

    def __del__(self) -> None:
        # Never awaited from here: a dropped bridge only tells its worker to stop.
        stop = getattr(self, "_stop", None)
        if stop is not None:
            stop.set()


# The method above keeps `__anext__` visible to readers and type checkers, but as a Python
# method it would put the interpreter's generic slot, a Python call per item, between
# `async for` and the native step; the native step goes back into the slot.
_engine.install_native_step(AsyncExtractionBridge)
