"""The inputs of a match batch, read by the batch's caller.

A batch's inputs come from the caller's own iterable (a generator over a database cursor or a
file, code that reads context variables): the batch reads it where its caller runs, on the
caller's thread and in the caller's context (``caller_desk``), as ``load`` reads a streamed
document's items, whichever handle serves the batch. It asks for a share of inputs at a time,
each checked as it is read, so a bad one ends the batch before the inputs after it are read;
and it lets go of the caller's iterator there too as it ends, so a generator the batch held
alone is finalised on the caller's thread.
"""

from __future__ import annotations

import operator
from collections.abc import Callable, Iterable, Iterator
from typing import Any

from pavix.db.calls.caller_desk import CallerDesk

__all__ = ["BatchInputs"]


class BatchInputs:
    """The caller's inputs of one batch, read by the caller: ``opened`` wraps the caller's
    iterator (with the length it hints at, None without one) in what the batch iterates, and
    ``checked`` makes each input into what the batch matches, or raises."""

    def __init__(
        self,
        inputs: Iterable[Any],
        desk: CallerDesk,
        opened: Callable[[Iterator[Any], int | None], Iterator[Any]],
        checked: Callable[[Any], Any],
    ) -> None:
        self._inputs: Iterable[Any] | None = inputs
        self._desk = desk
        self._opened = opened
        self._checked = checked
        self._taken: Iterator[Any] | None = None

    async def open(self) -> int:
        """Takes the caller's iterator; the length it hints at (0 when it hints at none)."""
        return await self._desk.run(self._open)

    async def take(self, count: int) -> list[Any]:
        """The next ``count`` inputs, checked; fewer at the end, none after it."""
        return await self._desk.run(lambda: self._take(count))

    async def let_go(self) -> None:
        """Drops the caller's iterator, on the caller's thread."""
        await self._desk.run(self._drop)

    def _open(self) -> int:
        iterator = iter(self._inputs or ())
        hint = operator.length_hint(iterator, 0)
        self._taken = self._opened(iterator, hint if hint > 0 else None)
        return hint

    def _take(self, count: int) -> list[Any]:
        taken: list[Any] = []
        while self._taken is not None and len(taken) < count:
            try:
                item = next(self._taken)
            except StopIteration:
                self._taken = None
                break
            taken.append(self._checked(item))
        return taken

    def _drop(self) -> None:
        self._inputs = self._taken = None
