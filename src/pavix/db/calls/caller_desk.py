"""Work a memory call hands back to its caller: run on the caller's thread, in the caller's
context, while the caller waits for the call.

A call of a handle made by ``connect_sync`` runs on the handle's own loop, on a thread of its
own, whether the caller blocks for it or awaits it on a loop of its own. What must be the
caller's own, reading the caller's iterator and closing it, is handed back over the call's
desk: the caller, as it waits for the call, runs it (``LoopThread.run`` for a blocking call,
``LoopThread.serve`` for an awaited one). A call that runs where its caller does (a handle made
by ``connect``, or a blocking call on a loop of its own made on the caller's thread) runs it in
place. Either way it runs as the caller's: what psycopg logs meanwhile reaches the caller's
logging (``driver_records``).
"""

from __future__ import annotations

import asyncio
import collections
import contextlib
import contextvars
import threading
from collections.abc import Callable, Iterator
from typing import Any, TypeVar

from pavix.db.calls.driver_records import callers_own_records

__all__ = ["CallerDesk", "current", "used_by"]

_T = TypeVar("_T")

# The desk of the call being made, for the operation that hands work back: set where the call
# is made, and seen by its task (a task starts with a copy of the context that made it).
_DESK: contextvars.ContextVar[CallerDesk | None] = contextvars.ContextVar(
    "pavix_caller_desk", default=None
)


def _as_callers(errand: Callable[[], _T]) -> _T:
    with callers_own_records():
        return errand()


def _settle(future: asyncio.Future[Any], outcome: tuple[str, Any]) -> None:
    if future.done():
        return
    kind, value = outcome
    if kind == "result":
        future.set_result(value)
    elif kind == "error":
        future.set_exception(value)
    else:
        future.cancel()


def _hand(loop: asyncio.AbstractEventLoop, future: Any, outcome: tuple[str, Any]) -> None:
    try:
        loop.call_soon_threadsafe(_settle, future, outcome)
    except RuntimeError:  # the call's loop has been closed: no one waits
        pass


class CallerDesk:
    """The errands of one call for its caller, made on the caller's thread."""

    def __init__(self) -> None:
        self._thread = threading.get_ident()
        self._lock = threading.Lock()
        self._errands: collections.deque[
            tuple[Callable[[], Any], asyncio.AbstractEventLoop, asyncio.Future[Any]]
        ] = collections.deque()
        self._wake: Callable[[], None] | None = None

    async def run(self, errand: Callable[[], _T]) -> _T:
        """``errand()`` as the caller runs it: here, when the call runs on the caller's thread,
        else handed to the caller and awaited."""
        if threading.get_ident() == self._thread:
            return _as_callers(errand)
        loop = asyncio.get_running_loop()
        future: asyncio.Future[_T] = loop.create_future()
        with self._lock:
            self._errands.append((errand, loop, future))
            wake = self._wake
        if wake is not None:
            wake()
        return await future

    def attend(self, wake: Callable[[], None]) -> None:
        """The caller's waiting side says how to wake it when an errand comes (and is woken at
        once for those already waiting)."""
        with self._lock:
            self._wake = wake
            waiting = bool(self._errands)
        if waiting:
            wake()

    def serve(self) -> None:
        """Runs every errand handed back so far, on the caller's thread. An interruption of
        the caller's (Ctrl-C) ends its errand as cancelled and reaches the caller."""
        while True:
            with self._lock:
                if not self._errands:
                    return
                errand, loop, future = self._errands.popleft()
            try:
                outcome: tuple[str, Any] = ("result", _as_callers(errand))
            except Exception as error:  # the errand's own failure: the call's to judge
                outcome = ("error", error)
            except BaseException:
                _hand(loop, future, ("cancelled", None))
                raise
            _hand(loop, future, outcome)


def current() -> CallerDesk:
    """The desk of the call being made; one of the running thread when none was set (the
    call runs where its caller does)."""
    return _DESK.get() or CallerDesk()


@contextlib.contextmanager
def used_by(desk: CallerDesk) -> Iterator[CallerDesk]:
    """Makes ``desk`` the desk of the calls made in the block."""
    token = _DESK.set(desk)
    try:
        yield desk
    finally:
        _DESK.reset(token)
