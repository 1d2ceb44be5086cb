"""A load's turn among the loads of its source locale, waited for without a pooled connection.

Loads of one source locale take their turns under one advisory lock of the server's. The loads
of one handle first take their turns among themselves, here, in the order they came: a load
waiting behind another of its handle holds no connection at all. The load whose turn it is on
its handle asks for the server's lock in its own transaction, on the pooled connection it
writes through, without waiting: when it is free, that transaction holds it until the load
commits. When another client's load holds it, the load gives its pooled connection back and
waits for the lock on a connection of its own, outside the pools, which holds it until the
load has committed; only then does the load borrow again. A handle keeps one such connection
at a time (``SERVER_WAITS``): a load of another locale that meets another client's load too
waits here for it. However long the queue of loads, it holds none of the connections the
handle's readers borrow, and the handle never has more than its pools' connections and that
one.
"""

from __future__ import annotations

import asyncio
import collections
import threading
from collections.abc import AsyncIterator, Callable, Hashable
from contextlib import asynccontextmanager
from typing import Any

import psycopg

from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error
from pavix.db.calls.per_handle import PerHandle
from pavix.db.pools.borrowing import server_fault

__all__ = ["SERVER_WAITS", "LoadTurns", "TurnTaken", "end_turn", "turns_of", "wait_for_turn"]

# The connections of its own a handle keeps at once for loads that wait for another client's
# load of their locale: one, so that a handle's connections stay within its pools' and this.
SERVER_WAITS = 1


class TurnTaken(Exception):
    """The locale's lock is another load's: raised in the load's transaction, which rolls
    back, so that its connection goes back to the pool before the load waits."""


async def wait_for_turn(pool: Any, statement: str, source_locale: str) -> Any:
    """A connection of the load's own, made as ``pool`` makes its connections, once it holds
    the locale's lock for its session (``statement``, the lock asked for by the session);
    ``end_turn`` gives the turn up. A server that cannot be reached, or that ends the wait,
    raises the pavix error the pool's own connections raise."""
    try:
        conn = await psycopg.AsyncConnection.connect(
            pool.conninfo, autocommit=True, **(pool.kwargs or {})
        )
    except Exception as reason:
        raise make_error(ErrorCode.memory_server_unreachable, pool.name, reason) from reason
    try:
        await conn.execute(statement, (source_locale,))
    except BaseException as error:
        fault = await server_fault(pool, conn, error)
        await conn.close()
        if fault is None:
            raise
        raise fault from error
    return conn


async def end_turn(conn: Any) -> None:
    """Gives the turn up, then ends the session: the server lets the next load in before this
    returns (a session's end frees its locks only once its server process has gone)."""
    try:
        await conn.execute("SELECT pg_advisory_unlock_all()")
    except Exception:  # noqa: BLE001 - the session is gone, and its locks with it
        pass
    finally:
        await conn.close()


class _Waiter:
    __slots__ = ("loop", "future", "handed")

    def __init__(self) -> None:
        self.loop = asyncio.get_running_loop()
        self.future: asyncio.Future[None] = self.loop.create_future()
        self.handed = False


def _settle(future: asyncio.Future[None]) -> None:
    if not future.done():
        future.set_result(None)


class _Turns:
    """Turns of a key taken ``width`` at a time, in the order they were asked for, by tasks of
    any loop and thread (a handle of connect may be called from several)."""

    def __init__(self, width: int) -> None:
        self._width = width
        self._lock = threading.Lock()
        self._taken: collections.Counter[Hashable] = collections.Counter()
        self._waiting: dict[Hashable, collections.deque[_Waiter]] = {}

    async def take(self, key: Hashable, waits: Callable[[], None]) -> None:
        """Takes a turn of ``key``; ``waits`` is called first when the turn is not free."""
        with self._lock:
            if self._taken[key] < self._width:
                self._taken[key] += 1
                return
            waiter = _Waiter()
            self._waiting.setdefault(key, collections.deque()).append(waiter)
        waits()
        try:
            await waiter.future
        except BaseException:
            with self._lock:
                handed = waiter.handed
                queue = self._waiting.get(key)
                if not handed and queue is not None and waiter in queue:
                    queue.remove(waiter)
            if handed:  # the turn came as the wait was cancelled: the next one has it
                self.give(key)
            raise

    def give(self, key: Hashable) -> None:
        """Gives a turn of ``key`` up: to the first still waiting for one, if any."""
        with self._lock:
            queue = self._waiting.get(key)
            while queue:
                waiter = queue.popleft()
                try:
                    waiter.loop.call_soon_threadsafe(_settle, waiter.future)
                except RuntimeError:  # its loop has been closed: no one waits there
                    continue
                waiter.handed = True
                return
            self._waiting.pop(key, None)
            self._taken[key] -= 1
            if not self._taken[key]:
                del self._taken[key]


class LoadTurns:
    """The turns of one handle's loads: one load per source locale at a time, and
    ``SERVER_WAITS`` connections of the handle's own waiting for other clients' loads."""

    def __init__(self) -> None:
        self._locales = _Turns(1)
        self._server_waits = _Turns(SERVER_WAITS)

    @asynccontextmanager
    async def of_locale(self, source_locale: str) -> AsyncIterator[None]:
        """The block runs in the locale's turn among the handle's loads."""
        await self._locales.take(
            source_locale,
            lambda: logger.debug(
                "The load waits for the handle's load before it (source_locale=%s)", source_locale
            ),
        )
        try:
            yield
        finally:
            self._locales.give(source_locale)

    async def wait_on_server(self, pool: Any, statement: str, source_locale: str) -> Any:
        """``wait_for_turn`` on the handle's connection for such waits, once it is free;
        ``end_on_server`` ends the turn and frees it."""
        await self._server_waits.take(
            None,
            lambda: logger.debug(
                "The load waits for the handle's wait on another client's load to end"
                " (source_locale=%s)",
                source_locale,
            ),
        )
        logger.debug("The load waits for its turn (source_locale=%s)", source_locale)
        try:
            return await wait_for_turn(pool, statement, source_locale)
        except BaseException:
            self._server_waits.give(None)
            raise

    async def end_on_server(self, conn: Any) -> None:
        try:
            await end_turn(conn)
        finally:
            self._server_waits.give(None)


# The turns of each handle's loads, keyed by its pool pair.
_TURNS: PerHandle[LoadTurns] = PerHandle(LoadTurns)


def turns_of(pools: Any) -> LoadTurns:
    """The turns of the loads of the handle that owns ``pools``; loads on a pool pair that
    cannot be a key (one the caller made itself) take none among themselves."""
    return _TURNS.of(pools) or LoadTurns()
