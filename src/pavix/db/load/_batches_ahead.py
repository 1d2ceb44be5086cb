"""The batches of a load, each made on a worker thread of the load's own while the server takes
the one before: the client's work on batch N+1 (walking the units into rows, keeping the first
of each identity, ordering them) overlaps the COPY and merge of batch N. A streamed document's
items are read by the load's caller and handed to the worker (``handed_items``): the worker
works only on items already handed over."""

from __future__ import annotations

import asyncio
from collections.abc import Callable, Iterator
from concurrent.futures import Future, ThreadPoolExecutor
from typing import Any

from pavix.db.load.handed_items import HandedItems


class BatchesAhead:
    """``async for made in ahead`` gives ``prepare(batch)`` of each batch of ``batches`` in
    order, the next one already being made while the caller awaits the server; ``items``, the
    items of a streamed document that the batches are made of, are handed over meanwhile as
    the worker asks for them. Used as an async context: leaving it waits for a batch still
    being made, so that the walk is never running when its owner closes it (on an error or a
    cancellation too)."""

    def __init__(
        self,
        batches: Iterator[Any],
        prepare: Callable[[Any], Any],
        items: HandedItems | None = None,
    ) -> None:
        self._batches = batches
        self._prepare = prepare
        self._items = items
        self._worker: ThreadPoolExecutor | None = None
        self._pending: Future[Any] | None = None
        self._feeding: asyncio.Task[None] | None = None

    def _made(self) -> Any:
        if self._items is not None:
            self._items.new_batch()
        batch = next(self._batches, None)
        return None if batch is None else self._prepare(batch)

    async def __aenter__(self) -> BatchesAhead:
        if self._items is not None:
            self._feeding = asyncio.ensure_future(self._items.feed())
        self._worker = ThreadPoolExecutor(max_workers=1, thread_name_prefix="pavix-load")
        self._pending = self._worker.submit(self._made)
        return self

    async def __aexit__(self, *_exc: object) -> None:
        worker, pending = self._worker, self._pending
        self._worker = self._pending = None
        if self._items is not None:
            self._items.abandon()  # a batch waiting for items ends now
        try:
            if worker is None:
                return
            worker.shutdown(wait=False)
            if pending is not None:
                await _waited_out(pending)
        finally:
            await self._stop_feeding()

    async def _stop_feeding(self) -> None:
        feeding, self._feeding = self._feeding, None
        if feeding is None:
            return
        feeding.cancel()
        try:
            await feeding
        except asyncio.CancelledError:
            task = asyncio.current_task()
            if task is not None and task.cancelling():
                raise  # the load's own cancellation, not the feeding's
        except Exception:  # noqa: BLE001 - the load is leaving; its own outcome stands
            pass

    def __aiter__(self) -> BatchesAhead:
        return self

    async def __anext__(self) -> Any:
        if self._pending is None or self._worker is None:
            raise StopAsyncIteration
        made = await asyncio.wrap_future(self._pending)
        if made is None:
            self._pending = None
            raise StopAsyncIteration
        self._pending = self._worker.submit(self._made)
        return made


async def _waited_out(pending: Future[Any]) -> None:
    """Waits on the loop, never blocking it, until the batch being made is done: the memory's
    loop serves the handle's other calls meanwhile. A cancellation that comes during the wait
    is raised once the batch is done; what the batch raised is moot (the load is leaving)."""
    cancelled = False
    while not pending.done():
        try:
            await asyncio.shield(asyncio.wrap_future(pending))
        except asyncio.CancelledError:
            cancelled = True
        except Exception:  # noqa: BLE001 - the walk's own failure; the load already ends
            break
    if cancelled:
        raise asyncio.CancelledError
