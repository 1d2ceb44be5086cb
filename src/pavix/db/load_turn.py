"""A load's turn among the loads of its source locale, waited for on a connection of its own.

Loads of one source locale take their turns under one advisory lock. A load first asks for it
in its own transaction, on the pooled connection it writes through, without waiting: when it
is free, that transaction holds it until the load commits. When another load holds it, the
load gives its pooled connection back and waits for the lock on a connection of its own,
outside the pools, which holds it until the load has committed; only then does the load
borrow again. However long the queue of loads, it holds none of the connections the handle's
readers borrow.
"""

from __future__ import annotations

from typing import Any

import psycopg

from pavix._reporting.table import ErrorCode, make_error
from pavix.db.borrowing import server_fault

__all__ = ["TurnTaken", "end_turn", "wait_for_turn"]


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
    """Gives the turn up: the session ends, and the server lets the next load in."""
    await conn.close()
