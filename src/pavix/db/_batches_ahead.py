"""The batches of a load, each made on a worker thread of the load's own while the server
takes the one before: the client's work on batch N+1 (walking the units into rows, keeping
the first of each identity, ordering them) overlaps the COPY and merge of batch N."""

from __future__ import annotations

import asyncio
from collections.abc import Callable, Iterator
from concurrent.futures import Future, ThreadPoolExecutor
from typing import Any


class BatchesAhead:
    """``async for made in ahead`` gives ``prepare(batch)`` of each batch of ``batches`` in
    order, the next one already being made while the caller awaits the server. Used as an
    async context: leaving it waits for a batch still being made, so that the walk is never
    running when its owner closes it (on an error or a cancellation too)."""

    def __init__(self, batches: Iterator[Any], prepare: Callable[[Any], Any]) -> None:
        self._batches = batches
        self._prepare = prepare
        self._worker: ThreadPoolExecutor | None = None
        self._pending: Future[Any] | None = None

    def _made(self) -> Any:
        batch = next(self._batches, None)
        return None if batch is None else self._prepare(batch)

    async def __aenter__(self) -> BatchesAhead:
        self._worker = ThreadPoolExecutor(max_workers=1, thread_name_prefix="pavix-load")
        self._pending = self._worker.submit(self._made)
        return self

    async def __aexit__(self, *_exc: object) -> None:
        worker, pending = self._worker, self._pending
        self._worker = self._pending = None
        if worker is None:
            return
        worker.shutdown(wait=False)
        if pending is not None:
            await _waited_out(pending)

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
