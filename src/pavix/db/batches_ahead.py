"""The batches of a load of an in-memory document, each taken on a worker thread while the
server writes the one before.

Taking a batch reads its units into row sets, removes the repeats and puts the rows in
identity order: the client's share of the load, which would otherwise leave the server idle
between two batches. The worker runs one step at a time, so the walk is never entered twice at
once, and a step starts only when the load asks for it (``take_next``, once the batch before
is on its way to the server), so between two batches nothing holds the walk. Closing waits
for a step under way (the walk refuses to be closed while a step holds it), at most the taking
of one batch. A streamed document is read on the load's own thread instead: its items may be
the caller's code, bound to the thread it runs on."""

from __future__ import annotations

import asyncio
import concurrent.futures
from collections.abc import Callable, Iterator
from typing import Any

__all__ = ["BatchesAhead"]


class BatchesAhead:
    """The batches of ``batches``, each handed out with the number of its rows and as
    ``prepare`` makes it; taken on a worker thread with ``threaded``, else when asked for."""

    __slots__ = ("_batches", "_prepare", "_executor", "_next", "_ended")

    def __init__(
        self, batches: Iterator[Any], prepare: Callable[[Any], Any], *, threaded: bool
    ) -> None:
        self._batches = batches
        self._prepare = prepare
        self._executor = (
            concurrent.futures.ThreadPoolExecutor(
                max_workers=1, thread_name_prefix="pavix-load-batches"
            )
            if threaded
            else None
        )
        self._next: concurrent.futures.Future[tuple[int, Any] | None] | None = None
        self._ended = False

    def _take(self) -> tuple[int, Any] | None:
        batch = next(self._batches, None)
        if batch is None:
            return None
        return len(batch), self._prepare(batch)

    def take_next(self) -> None:
        """Starts taking the batch after the last one handed out, unless that is under way or
        the batches have ended (or they are taken when asked for)."""
        if self._executor is not None and self._next is None and not self._ended:
            self._next = self._executor.submit(self._take)

    async def next_batch(self) -> tuple[int, Any] | None:
        """The next batch (its row count, then the batch prepared); None at the end."""
        if self._ended:
            return None
        if self._executor is None:
            taken = self._take()
        else:
            future = self._next or self._executor.submit(self._take)
            self._next = None
            taken = await asyncio.wrap_future(future)
        self._ended = taken is None
        return taken

    def close(self) -> None:
        """Ends the worker once the step it runs (if any) has ended."""
        if self._executor is not None:
            self._executor.shutdown(wait=True, cancel_futures=True)
