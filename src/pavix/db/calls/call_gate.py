"""The door of a handle made by ``connect``: its calls in flight, and its close.

The handle's calls may come from any number of tasks (and of threads, each on a loop of its
own). Closing shuts the door at once, so a call that begins after it is refused with the
closed-handle error before it touches a pool; the close then waits for the calls already in
flight to end (each by its own result, error or limit) and only then closes the pools, so no
call is left waiting on a closed pool and none succeeds after the close has returned.
Several closes may come at once (from tasks, threads, a signal handler): a close that finds
the pools closing waits for that to end instead, so none returns while they are still closing
(the pools' own close returns at once then). (A handle of ``connect_sync`` runs its calls on a
loop of its own, whose ``LoopThread`` keeps the same door.)
"""

from __future__ import annotations

import asyncio
import threading
from collections.abc import Awaitable, Callable
from typing import Any

from pavix._reporting.table import ErrorCode, make_error
from pavix.db.calls.per_handle import PerHandle

__all__ = ["CallGate", "gate_of"]

# Closes waiting for something to end: each a future of its own loop.
_Waiting = list[tuple[asyncio.AbstractEventLoop, asyncio.Future[None]]]


def _settle(future: asyncio.Future[None]) -> None:
    if not future.done():
        future.set_result(None)


class CallGate:
    """Counts a handle's calls in flight and refuses new ones once it is shut."""

    def __init__(self) -> None:
        self._lock = threading.Lock()
        self._calls = 0
        self._shut = False
        # The closes waiting for the calls in flight.
        self._closing: _Waiting = []
        # The closes waiting for the pools' close under way (None when none is).
        self._pools_closing: _Waiting | None = None

    @property
    def shut(self) -> bool:
        return self._shut

    def enter(self) -> None:
        """Counts a call that begins; raises the closed-handle error instead when the handle
        is closing or closed."""
        with self._lock:
            if self._shut:
                raise make_error(ErrorCode.memory_handle_closed)
            self._calls += 1

    def leave(self) -> None:
        """Counts a call that has ended; the last one lets the waiting closes go on."""
        with self._lock:
            self._calls -= 1
            ended = self._closing if self._calls == 0 else []
            if ended:
                self._closing = []
        for loop, future in ended:
            _call_soon(loop, future)

    async def close(self) -> None:
        """Shuts the door and waits for the calls in flight to end."""
        loop = asyncio.get_running_loop()
        with self._lock:
            self._shut = True
            if self._calls == 0:
                return
            future = loop.create_future()
            self._closing.append((loop, future))
        await future

    async def close_pools(self, close: Callable[[], Awaitable[None]]) -> None:
        """Awaits ``close()``, the pools' close, unless one is under way: then waits for its
        end instead."""
        loop = asyncio.get_running_loop()
        with self._lock:
            waiting = self._pools_closing
            if waiting is None:
                self._pools_closing = []
            else:
                future = loop.create_future()
                waiting.append((loop, future))
        if waiting is not None:
            await future
            return
        try:
            await close()
        finally:
            with self._lock:
                ended, self._pools_closing = self._pools_closing or [], None
            for waiter_loop, waiter in ended:
                _call_soon(waiter_loop, waiter)


def _call_soon(loop: asyncio.AbstractEventLoop, future: Any) -> None:
    try:
        loop.call_soon_threadsafe(_settle, future)
    except RuntimeError:  # the closing caller's loop has been closed: no one waits
        pass


# The door of each handle of connect, keyed by its pool pair (the handle's calls and its close
# meet there, whichever handle object they come through).
_GATES: PerHandle[CallGate] = PerHandle(CallGate)


def gate_of(pools: Any) -> CallGate | None:
    """The door of the handle that owns ``pools``, made at its first call; None for a pool pair
    that cannot be a key (one the caller made itself: its own pools then refuse the calls)."""
    return _GATES.of(pools)
