"""The pool of a memory's connections, which says at once that its server has gone away.

The library's pool makes connections in the background and, when its server cannot be
reached, retries with a growing pause until the borrower's timeout, logging a warning at each
attempt (on the caller's stderr, when the caller's program configured no logging). This pool
never pauses: a connection attempt that fails gives every borrower that was waiting when it
began a ConnectionError naming the server's (or the network's) reason at once, and logs
nothing; the next borrow tries again. No borrower is failed by an attempt begun before it
asked: the server may have come back meanwhile. A connection found broken as it is handed out
(its server stopped or restarted while it sat idle) is closed and followed by one direct
attempt: when the server answers, the pool replaces the connection and the borrower takes the
next at once, without the library's pause between checks; when it does not, the borrow fails
at once with that reason. A connection whose server closed it during a call is replaced
without the library's warning. The check of a connection as it is handed out reads the
memory's schema version (``pavix.db.tables.stored_version``); a check the server answers with
an error of its own keeps its connection, and the borrower raises that error.

It takes over three of the library's own steps (``_connect``, ``_add_connection`` and
``_return_connection``, as psycopg-pool 3.3 has them from 3.3.2 on, where a failed check
gives the connection back), so the package asks for such a pool.
"""

from __future__ import annotations

import asyncio
import time
from typing import Any, cast

from psycopg.pq import TransactionStatus
from psycopg_pool import AsyncConnectionPool
from psycopg_pool.pool_async import AddConnection

from pavix._reporting.table import ErrorCode, make_error
from pavix.db.pools.borrowing import (
    BORROW_BEGAN,
    ServerGone,
    StaleConnection,
    probe_server,
    server_answered,
)
from pavix.db.tables import stored_version

__all__ = ["MemoryPool"]


def _retrieved(probing: asyncio.Future[None]) -> None:
    if not probing.cancelled():
        probing.exception()  # the borrowers that waited have it; none left is told twice


def _unreachable(name: str, reason: BaseException) -> Exception:
    error = cast(Exception, make_error(ErrorCode.memory_server_unreachable, name, reason))
    error.__cause__ = reason
    return error


class _NotMade(BaseException):
    """A connection the pool could not make, carried past the library's retry to
    ``_add_connection``, with the borrowers that were waiting when the attempt began."""

    def __init__(self, reason: BaseException, waiting: list[Any]) -> None:
        super().__init__(reason)
        self.reason = reason
        self.waiting = waiting


class MemoryPool(AsyncConnectionPool):
    """An AsyncConnectionPool that fails its borrowers at once, and quietly, when its server
    cannot be reached."""

    def __init__(self, conninfo: str, **settings: Any) -> None:
        super().__init__(conninfo, check=self._check_server, **settings)
        self._conninfo_text = conninfo
        self._probing: asyncio.Future[None] | None = None
        self._probe_began = 0.0

    async def probe(self) -> None:
        """One attempt to reach the server (``probe_server``), shared by every borrower that
        asks while it runs: however many find the server seemingly gone at once, the pool
        makes one connection more than its bound at most. An attempt that began before the
        borrow asking did (``borrowing.BORROW_BEGAN``) and failed says nothing of the server
        as that borrower found it, which may have come back since: the borrower shares the
        next attempt instead."""
        since = BORROW_BEGAN.get()
        while True:
            if self._probing is None or self._probing.done():
                self._probing = asyncio.ensure_future(
                    probe_server(self._conninfo_text, self.timeout)
                )
                self._probing.add_done_callback(_retrieved)
                self._probe_began = time.monotonic()
            began = self._probe_began
            try:
                await asyncio.shield(self._probing)
                return
            except Exception:
                if since is None or began >= since:
                    raise

    async def _connect(self, timeout: float | None = None) -> Any:
        waiting = list(self._waiting)
        try:
            return await super()._connect(timeout)
        except Exception as reason:
            raise _NotMade(reason, waiting) from reason

    async def _add_connection(self, attempt: Any, growing: bool = False) -> None:
        try:
            await super()._add_connection(attempt, growing)
        except _NotMade as failed:
            await self._refuse_waiting(failed.reason, failed.waiting, growing)

    async def _return_connection(self, conn: Any, from_getconn: bool) -> None:
        if conn.pgconn.transaction_status != TransactionStatus.UNKNOWN:
            await super()._return_connection(conn, from_getconn)
            return
        # Its server closed it during a call, which the call has said: replaced as the library
        # replaces it, without the warning the library logs (on the caller's stderr when the
        # caller's program configured no logging).
        self._count(self._CONNECTIONS_LOST if from_getconn else self._RETURNS_BAD)
        self.run_task(AddConnection(self))

    def _count(self, statistic: str) -> None:
        """Adds one to a statistic of ``get_stats``: a counter object in later 3.3 releases, a
        dict in earlier ones."""
        if hasattr(self._stats, "incr"):
            self._stats.incr(statistic)
        else:
            self._stats[statistic] += 1

    async def _refuse_waiting(
        self, reason: BaseException, asked_before: list[Any], growing: bool
    ) -> None:
        """Fails with the reason every borrower that was waiting for a connection when the
        attempt to make one began (``asked_before``); the next borrow tries again. A borrower
        that began waiting later may have found the server back: the pool tries once more
        for those, in the place of the connection not made; else it forgets that one."""
        async with self._lock:
            refused = [c for c in self._waiting if any(c is asked for asked in asked_before)]
            for client in refused:
                self._waiting.remove(client)
            again = bool(self._waiting)
            if not again:
                self._nconns -= 1
                if growing:
                    self._growing = False
        for client in refused:
            await client.fail(_unreachable(self.name, reason))
        if again:
            self.run_task(AddConnection(self, growing=growing))

    async def _check_server(self, conn: Any) -> None:
        """The check of a connection as it is handed out. A dead one is closed, so the pool
        replaces it, and followed by a direct attempt to reach the server: its failure ends
        the borrow; when the server answers, the borrow asks for the next connection at once
        (``borrowing.lend``)."""
        try:
            # The one statement of the check reads what the database holds as well.
            await stored_version.read_as_lent(conn)
        except Exception as error:
            if server_answered(conn, error):
                # A server that refuses the statement (a role without the privilege to read
                # the memory's tables) is there: the borrower raises its reason.
                stored_version.note_refused(conn, error)
                return
            await conn.close()
            try:
                await self.probe()
            except Exception as reason:
                raise ServerGone(_unreachable(self.name, reason)) from None
            raise StaleConnection() from None
