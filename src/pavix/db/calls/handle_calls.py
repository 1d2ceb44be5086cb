"""How a call of a memory handle runs: on the handle's own loop for a handle of connect_sync,
through the handle's door (``pavix.db.calls.call_gate``) otherwise, and refused in a process that
did not make the handle; the blocking twins' runner; and the closes of handles whose pools
belong to a loop that is not the caller's.

The handle's modules (its operations, its search, its connection) all run their calls here,
so none of them needs another of them to run one."""

from __future__ import annotations

import asyncio
import inspect
import weakref
from collections.abc import Awaitable, Callable
from typing import Any, TypeVar

from psycopg_pool import AsyncConnectionPool

from pavix._reporting.table import ErrorCode, make_error
from pavix.db.calls import caller_desk, owner_process
from pavix.db.calls.call_gate import gate_of
from pavix.db.calls.driver_records import driver_records_kept
from pavix.db.calls.loop_thread import LoopThread, dispose

__all__ = [
    "CLOSINGS",
    "HOME_LOOPS",
    "SYNC_LOOPS",
    "awaited",
    "close_ended",
    "close_once_calls_end",
    "close_pools_of_a_closed_loop",
    "home_loop",
    "pools_bound_to_another_loop",
    "quietly",
    "refuse_inside_a_running_loop",
    "run_blocking",
    "served",
    "sync_loop",
]

_T = TypeVar("_T")

# The loop of each handle made by connect_sync, keyed by the handle's pool pair.
SYNC_LOOPS: weakref.WeakKeyDictionary[Any, LoopThread] = weakref.WeakKeyDictionary()
# The event loop on which connect opened a handle's pools, keyed by the pool pair: the loop
# close_sync must close them on (a pool's tasks belong to the loop that opened it).
HOME_LOOPS: weakref.WeakKeyDictionary[Any, weakref.ref[asyncio.AbstractEventLoop]] = (
    weakref.WeakKeyDictionary()
)


async def awaited(awaitable: Awaitable[_T]) -> _T:
    return await awaitable


async def quietly(awaitable: Awaitable[_T]) -> _T:
    """Awaits a step of the handle's own (a close, a stream's end) as part of a memory call:
    the driver's records of it stay inside pavix."""
    with driver_records_kept():
        return await awaitable


def sync_loop(pools: Any) -> LoopThread | None:
    try:
        return SYNC_LOOPS.get(pools)
    except TypeError:  # pools the caller made itself, which connect_sync never registers
        return None


def pools_bound_to_another_loop(pools: Any) -> bool:
    """Whether a pool pair was opened on an event loop (the pools of connect are; a pool pair
    made by the caller may be anything)."""
    for pool in (getattr(pools, "writer", None), getattr(pools, "reader", None)):
        if isinstance(pool, AsyncConnectionPool) and not pool.closed:
            return True
    return False


def home_loop(pools: Any) -> asyncio.AbstractEventLoop | None:
    try:
        home = HOME_LOOPS.get(pools)
    except TypeError:  # pools the caller made itself
        return None
    return None if home is None else home()


async def close_pools_of_a_closed_loop(pools: Any) -> None:
    """Closes pools whose loop has been closed (asyncio.run of connect has returned). Their
    scheduler and worker tasks were cancelled with that loop and can no longer be awaited;
    the pools forget them, and close their connections on the running loop instead."""

    async def close() -> None:
        for pool in {id(pools.writer): pools.writer, id(pools.reader): pools.reader}.values():
            if isinstance(pool, AsyncConnectionPool):
                pool._workers = []
                pool._sched_runner = None
        await pools.close()

    gate = gate_of(pools)
    if gate is None:
        await close()
        return
    await gate.close()
    await gate.close_pools(close)


# The closes of handles of connect under way, each kept until it ends: its caller may have
# stopped waiting for it (cancelled), and a task no one holds may be collected unfinished.
CLOSINGS: set[asyncio.Future[None]] = set()


async def close_once_calls_end(gate: Any, pools: Any) -> None:
    """Shuts the handle's door, waits for its calls in flight, then closes its pools (or waits
    for their close under way); the pools close also when the wait is cancelled (the caller's
    loop ending)."""
    try:
        await gate.close()
    finally:
        await gate.close_pools(pools.close)


def close_ended(closing: asyncio.Future[None]) -> None:
    CLOSINGS.discard(closing)
    if not closing.cancelled():
        closing.exception()  # retrieved: the caller that stopped waiting sees nothing of it


def refuse_inside_a_running_loop() -> None:
    """A blocking call made on a thread whose event loop is running would stall that loop."""
    try:
        asyncio.get_running_loop()
    except RuntimeError:
        return
    raise make_error(ErrorCode.blocking_translation_memory_call_cannot_run)


def _own_task(awaitable: Awaitable[_T]) -> Awaitable[_T]:
    """The call's work as a task of its own, begun in the call's context (its records kept, its
    desk): each of its steps resumes the work alone, not this door again; cancelling the call
    cancels it."""
    if inspect.iscoroutine(awaitable):
        return asyncio.ensure_future(awaitable)
    return awaitable


async def served(memory: Any, awaitable: Awaitable[_T]) -> _T:
    """Runs an operation of the handle as one of its calls: refused at once once the handle
    is closing, else counted until it ends, so that the close waits for it. A handle made by
    connect_sync runs it on its own loop, where its pools live, when it is awaited on another
    event loop (its pools cannot serve that loop); that loop keeps the count. A handle used in
    a process that did not make it refuses the call before it touches anything."""
    if owner_process.foreign(memory._pools):
        dispose(awaitable)
        owner_process.refuse_if_foreign(memory._pools)
    with driver_records_kept():
        loop_thread = sync_loop(memory._pools)
        if loop_thread is not None:
            if asyncio.get_running_loop() is loop_thread.loop:
                return await _own_task(awaitable)
            # The caller awaits here, running what the call hands back to it.
            with caller_desk.used_by(caller_desk.CallerDesk()) as desk:
                return await loop_thread.serve(awaitable, desk)
        gate = gate_of(memory._pools)
        if gate is None:
            return await awaitable
        try:
            gate.enter()
        except BaseException:
            dispose(awaitable)
            raise
        try:
            return await awaitable
        finally:
            gate.leave()


def run_blocking(memory: Any, operation: Callable[[], Awaitable[_T]]) -> _T:
    """Runs the awaitable ``operation`` makes to its end. Inside a running loop the call is
    refused before the awaitable exists, so no coroutine is left behind unawaited; so is a
    call in a process that did not make the handle."""
    owner_process.refuse_if_foreign(memory._pools)
    refuse_inside_a_running_loop()
    # The caller blocks here, running what the call hands back to it.
    with caller_desk.used_by(caller_desk.CallerDesk()) as desk:
        awaitable = operation()
        loop_thread = sync_loop(memory._pools)
        if loop_thread is not None:
            return loop_thread.run(awaitable, desk)
        return asyncio.run(awaited(awaitable))
