"""The items of a streamed document, read by the load's caller and handed to the load.

A streamed document's items come from the caller's own iterator (a generator over a database
cursor or a file, code that reads context variables): the load reads it on the caller's
thread, in the caller's context (``caller_desk``), never on its loop's thread or its worker.
The worker that makes a load's next batch (``_batches_ahead``) takes only items already handed
over; when it runs out it asks, and the caller reads the next run of items and hands them
over. A run doubles each time one batch asks again (one item, two, four ...), so the items read
ahead of a batch are fewer than those it took. The caller's iterator is closed by the caller as
well as the load ends (``settle``), whether the walk read it or the load ended before.
"""

from __future__ import annotations

import asyncio
import collections
import threading
from collections.abc import Iterable
from typing import Any

from pavix._closing import close_iterator
from pavix.data.structure import StreamingStructure
from pavix.db.calls.caller_desk import CallerDesk

__all__ = ["HandedItems"]


class _Abandoned(Exception):
    """Ends the worker's wait for items once the load leaves: its batch will not be taken."""


class HandedItems:
    """The iterator the load's walk reads in place of a streamed document's items."""

    def __init__(self, document: StreamingStructure, desk: CallerDesk) -> None:
        self._source: Iterable[Any] = document.items
        self._desk = desk
        self._iterator: Any = None  # the caller's iterator, made by the caller
        self._cond = threading.Condition()
        self._ready: collections.deque[Any] = collections.deque()
        self._run = 1  # the items asked for next
        self._asked = False
        self._ended = False
        self._failure: BaseException | None = None
        self._abandoned = False
        self._hungry: asyncio.Event | None = None
        self._loop: asyncio.AbstractEventLoop | None = None

    def walked_document(self, document: StreamingStructure) -> StreamingStructure:
        """The document the load's walk reads: ``document``, its items these."""
        return StreamingStructure(
            source_locale=document.source_locale, target_locale=document.target_locale, items=self
        )

    # The worker's side: the walk's reads.

    def __iter__(self) -> HandedItems:
        return self

    def __next__(self) -> Any:
        with self._cond:
            while not self._ready:
                if self._abandoned:
                    raise _Abandoned()
                if self._failure is not None:
                    raise self._failure
                if self._ended:
                    raise StopIteration
                if not self._asked:
                    self._asked = True
                    self._ask()
                self._cond.wait()
            return self._ready.popleft()

    def new_batch(self) -> None:
        """A batch begins: its first want is one item."""
        with self._cond:
            self._run = 1

    def close(self) -> None:
        """The walk has ended (its end, a failure, its close): the caller closes its iterator
        when the load settles, and nothing more is read."""
        with self._cond:
            self._abandoned = True
            self._cond.notify_all()

    def _ask(self) -> None:
        loop, hungry = self._loop, self._hungry
        if loop is not None and hungry is not None:
            try:
                loop.call_soon_threadsafe(hungry.set)
            except RuntimeError:  # the load's loop has been closed: nothing will be read
                self._abandoned = True

    # The load's side, on its loop.

    async def feed(self) -> None:
        """Hands the caller's items over each time the walk asks, until cancelled."""
        hungry = asyncio.Event()
        with self._cond:
            self._loop, self._hungry = asyncio.get_running_loop(), hungry
            if self._asked:  # asked before the feeding began
                hungry.set()
        while True:
            await hungry.wait()
            hungry.clear()
            await self._desk.run(self._hand_over)

    def abandon(self) -> None:
        """The load leaves: a read waiting for items ends at once."""
        with self._cond:
            self._abandoned = True
            self._cond.notify_all()

    async def settle(self) -> None:
        """Closes the caller's iterator, by the caller, as the load ends: once the walk has
        ended with it, or without a read when the load ended before its first."""
        with self._cond:
            self._abandoned = True  # nothing is read once the load ends
        await self._desk.run(self._close_source)

    # The caller's side.

    def _hand_over(self) -> None:
        with self._cond:
            wanted, done = self._run, self._abandoned or self._ended
        if done:
            return
        taken: list[Any] = []
        ended, failure = False, None
        try:
            if self._iterator is None:
                self._iterator = iter(self._source)
            for _ in range(wanted):
                taken.append(next(self._iterator))
        except StopIteration:
            ended = True
        except Exception as error:  # the caller's iterator failed: the load fails with it
            ended, failure = True, error
        with self._cond:
            self._ready.extend(taken)
            self._ended = ended
            self._failure = failure
            self._asked = False
            self._run = wanted * 2
            self._cond.notify_all()

    def _close_source(self) -> None:
        iterator, self._iterator = self._iterator, None
        source, self._source = self._source, ()
        close_iterator(source if iterator is None else iterator)
