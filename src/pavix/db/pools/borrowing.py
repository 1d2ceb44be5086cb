"""Connections borrowed from the memory's pools, and every fault the server reports in a call
made into one pavix error with the server's words, the driver's error chained.

A memory's pool whose server cannot be reached fails the borrow at once with the server's
reason (``pavix.db.pools.memory_pool``); a borrow that still times out, and whose pool says only
that, asks the server once more, directly, and names what it answers. A call whose
connection the server ends is a ConnectionError; a statement the server stops at the
connection's statement or lock timeout a TimeoutError naming the setting; a statement someone
cancelled (an administrator, a pooler, a watchdog) and a transaction the server rolled back in
a conflict with another (a deadlock, a serialization failure) a ConnectionError saying so. A
server short of disk, memory or a configured limit, or whose storage fails, is an OSError; one
that takes no writes a ConnectionError; a limit of the server's own (an index entry too long)
a ValueError; a role without a privilege the call needs a PermissionError, raised at once
also when the check as the connection is lent is what the server refuses. A schema migrated
by another process invalidates the statements a connection prepared before it; such a read
forgets them and runs once more. A call on a database that
holds no translation memory, or one of a newer schema than this package knows, raises a
RuntimeError saying so (``pavix.db.tables.stored_version``), whether its check as it was lent found
it or the server names a table that is missing.
"""

from __future__ import annotations

import contextlib
import contextvars
import time
from collections.abc import AsyncIterator, Awaitable, Callable
from typing import Any, TypeVar

import psycopg
from psycopg import sql
from psycopg.conninfo import conninfo_to_dict
from psycopg.pq import TransactionStatus
from psycopg_pool import PoolClosed, PoolTimeout

from pavix._reporting.table import ErrorCode, make_error
from pavix.db.tables import stored_version

__all__ = [
    "CONFLICTS",
    "ServerGone",
    "StaleConnection",
    "borrowed",
    "connect_seconds",
    "give_back",
    "lend",
    "probe_server",
    "reading",
    "server_answered",
    "server_fault",
    "server_words",
]

_T = TypeVar("_T")

# libpq's limit on a connection attempt is in whole seconds; it takes a shorter one as 2.
_MIN_CONNECT_SECONDS = 2
# When the borrow running in this task began (``time.monotonic``): an attempt to reach the
# server begun before it says nothing of the server as the borrower found it
# (``memory_pool.MemoryPool.probe``).
BORROW_BEGAN: contextvars.ContextVar[float | None] = contextvars.ContextVar(
    "pavix_borrow_began", default=None
)
# What the server says when a prepared statement's result columns changed under it.
_STALE_PLAN = "cached plan must not change result type"
# What the server sends as it ends a session: shut down by an administrator or a restart, by
# a crash of another backend, or refused while it starts or stops. Class 08 is the
# connection's own failure.
_SESSION_ENDED = {"57P01", "57P02", "57P03"}
# A transaction the server rolled back in a conflict with another: run again, it may succeed.
CONFLICTS = (psycopg.errors.DeadlockDetected, psycopg.errors.SerializationFailure)
# A statement cancelled by a request (pg_cancel_backend, a pooler, a watchdog).
_CANCELLED = "57014"
# Faults of the server itself, by the class of their state (its first two characters) or by
# the whole state: short of disk, memory or a configured limit (temp_file_limit, class 53), a
# failing storage (58, XX), a limit of its own (an index entry too long, class 54), and a
# database or standby that takes no writes.
_SERVER_FAULTS = {
    "53": ErrorCode.memory_server_short_of_resources,
    "58": ErrorCode.memory_server_short_of_resources,
    "XX": ErrorCode.memory_server_short_of_resources,
    "54": ErrorCode.memory_server_program_limit,
    "25006": ErrorCode.memory_server_read_only,
    "42501": ErrorCode.memory_privilege_refused,
}
# What the server says of a statement that names a column, or a function, operator, operator
# class or constraint, that does not exist: every statement of a call names only the memory's
# own, so the memory's schema was altered.
_UNDEFINED_COLUMN = "42703"
_UNDEFINED_OBJECTS = {"42883", "42704"}
# The extensions the memory's schema and statements use, which setup creates.
_EXTENSIONS = ("pg_trgm", "pgcrypto")
_MISSING_EXTENSIONS = (
    "SELECT coalesce(string_agg(name, ', ' ORDER BY name), '') FROM unnest(%s::text[]) AS name"
    " WHERE NOT EXISTS (SELECT FROM pg_extension WHERE extname = name)"
)
# The server's words for a statement it stopped at a timeout, and the setting that decides it.
_TIMEOUT_SETTINGS = (
    ("statement timeout", "statement_timeout"),
    ("lock timeout", "lock_timeout"),
)


class StaleConnection(BaseException):
    """Ends a borrow whose connection was found dead as it was handed out while its server
    answers (``pavix.db.pools.memory_pool``): the connection is replaced, and ``lend`` asks for the
    next at once instead of pausing as the pool's loop of checks would."""


class ServerGone(BaseException):
    """Ends a borrow whose connection was found broken and whose server cannot be reached
    (``pavix.db.pools.memory_pool``): the pool's loop of checks and pauses stops only for an
    exception that is no Exception. ``borrowed`` raises its ``error``, the ConnectionError
    naming the reason."""

    def __init__(self, error: BaseException) -> None:
        super().__init__(error)
        self.error = error


def connect_seconds(conninfo: str, timeout: float) -> int:
    """The limit of one attempt to reach the server: the caller's timeout, or the connection
    string's own connect_timeout when that is shorter."""
    seconds = timeout
    try:
        given = conninfo_to_dict(conninfo).get("connect_timeout")
        if given is not None and 0 < int(str(given)) < seconds:
            seconds = int(str(given))
    except (psycopg.Error, ValueError):
        pass
    return max(_MIN_CONNECT_SECONDS, int(seconds))


async def probe_server(conninfo: str, timeout: float) -> None:
    """Makes one connection and closes it: raises at once with the server's (or the
    network's) reason when none can be made."""
    conn = await psycopg.AsyncConnection.connect(
        conninfo, connect_timeout=connect_seconds(conninfo, timeout)
    )
    await conn.close()


async def _unavailable(pool: Any) -> Exception:
    # The memory's pool shares one attempt among its borrowers (pavix.db.pools.memory_pool).
    probe = getattr(pool, "probe", None) or (lambda: probe_server(pool.conninfo, pool.timeout))
    try:
        await probe()
    except Exception as error:  # the server's reason is the message
        return make_error(ErrorCode.memory_server_unreachable, pool.name, error)
    return make_error(ErrorCode.memory_pool_exhausted, pool.name, pool.timeout, pool.max_size)


def server_words(error: BaseException) -> str:
    """The server's own sentence, without the statement text psycopg appends to it; libpq's
    words for a connection cut without one, on one line."""
    diagnostic = getattr(error, "diag", None)
    return (diagnostic.message_primary if diagnostic else None) or " ".join(str(error).split())


# A connection the server ends during a call (a restart, a crash, an administrator, the network
# between) fails that call with the same ConnectionError as a server that cannot be reached,
# with the server's words; the pool replaces the connection, so the next call works.
def _server_gone(pool: Any, conn: Any, error: BaseException) -> Exception | None:
    """The ConnectionError of a call whose connection the server ended, or None when
    ``error`` is something else (a statement's own failure, a timeout, a cancellation).

    The driver may raise, as it cleans up, an error of its own in place of the one that says
    what happened (leaving a pipeline whose results a server that ended the session never
    sent: "cannot exit pipeline mode while busy"): the errors it raised while handling
    others are read too, and the server's words come from the one that has them."""
    raised = []
    while isinstance(error, (psycopg.OperationalError, psycopg.InterfaceError)):
        if any(error is seen for seen in raised):
            break
        raised.append(error)
        error = error.__context__
    told = [each for each in raised if _ends_the_session(each)]
    if told:
        said = told[0]
    elif raised and (conn.broken or conn.closed):
        said = raised[-1]  # the first the driver raised
    else:
        return None
    return make_error(ErrorCode.memory_server_connection_lost, pool.name, server_words(said))


def _ends_the_session(error: BaseException) -> bool:
    sqlstate = getattr(error, "sqlstate", None) or ""
    return sqlstate in _SESSION_ENDED or sqlstate[:2] == "08"


def server_answered(conn: Any, error: BaseException) -> bool:
    """Whether ``error`` is the server's answer to a statement on ``conn``, which stays open:
    the server refused the statement, it did not end or lose the connection."""
    return (
        isinstance(error, psycopg.Error)
        and bool(error.sqlstate)
        and not _ends_the_session(error)
        and not (conn.broken or conn.closed)
    )


async def server_fault(
    pool: Any, conn: Any, error: BaseException, *, needs_memory: bool = True
) -> Exception | None:
    """The pavix error of a fault the server reported in a call on ``conn`` (which is rolled
    back, to read a timeout's setting), or None when ``error`` is no such fault. A table that
    is missing is the memory's, unless the call makes the memory (``needs_memory`` false)."""
    gone = _server_gone(pool, conn, error)
    if gone is not None or not isinstance(error, psycopg.Error):
        return gone
    if needs_memory and stored_version.undefined_table(error):
        return make_error(ErrorCode.memory_not_set_up, pool.name)
    sqlstate = getattr(error, "sqlstate", None) or ""
    if sqlstate == _UNDEFINED_COLUMN:
        return make_error(ErrorCode.memory_column_missing, pool.name, server_words(error))
    if sqlstate in _UNDEFINED_OBJECTS:
        return await _altered(pool, conn, error)
    setting = _timeout_setting(error)
    if setting is not None:
        try:
            return await _timed_out(conn, setting, error)
        except Exception:  # the setting cannot be read (the connection lost meanwhile)
            return make_error(ErrorCode.memory_call_stopped, setting, server_words(error))
    if isinstance(error, CONFLICTS):
        return make_error(ErrorCode.memory_transaction_conflict, pool.name, server_words(error))
    if sqlstate == _CANCELLED:
        return make_error(ErrorCode.memory_statement_cancelled, pool.name, server_words(error))
    code = _SERVER_FAULTS.get(sqlstate) or _SERVER_FAULTS.get(sqlstate[:2])
    return None if code is None else make_error(code, pool.name, server_words(error))


async def _altered(pool: Any, conn: Any, error: psycopg.Error) -> Exception:
    """The pavix error of a statement that met a function or object of the schema missing:
    the extensions that are missing, when the server lists some, else the schema altered."""
    words = server_words(error)
    try:
        await conn.rollback()
        async with conn.cursor() as cur:
            await cur.execute(_MISSING_EXTENSIONS, (list(_EXTENSIONS),))
            row = await cur.fetchone()
        await conn.rollback()
    except Exception:  # the list cannot be read (the connection lost meanwhile)
        row = None
    if row and row[0]:
        return make_error(ErrorCode.memory_extension_missing, pool.name, row[0], words)
    return make_error(ErrorCode.memory_schema_altered, pool.name, words)


async def lend(pool: Any, *, needs_memory: bool = True) -> Any:
    """A connection of ``pool``, checked as it is handed out; a borrow that times out raises a
    ConnectionError naming the server's reason, or a TimeoutError when the server answers and
    every connection is busy. A connection found dead while its server answers (the server
    restarted) is replaced, and the borrow goes on at once with the next. Unless the call
    makes the memory (``needs_memory`` false), a database the check found holding none, one
    too new or of a stored version no pavix wrote, or a check the server refused, is raised,
    the connection back in the pool."""
    # Read by the pool's check as it lends, in this task; the caller's context keeps its own.
    token = BORROW_BEGAN.set(time.monotonic())
    try:
        return await _lend(pool, needs_memory)
    finally:
        BORROW_BEGAN.reset(token)


async def _lend(pool: Any, needs_memory: bool) -> Any:
    deadline = time.monotonic() + pool.timeout
    while True:
        try:
            conn = await pool.getconn(timeout=deadline - time.monotonic())
        except StaleConnection:
            continue
        except PoolTimeout:
            failure = await _unavailable(pool)
            raise failure from None
        except PoolClosed as error:
            raise make_error(ErrorCode.memory_handle_closed) from error
        except ServerGone as gone:
            raise gone.error from gone.error.__cause__
        if not needs_memory:
            return conn
        answer = stored_version.check_refused(conn)
        if answer is not None:
            fault = await server_fault(pool, conn, answer) or make_error(
                ErrorCode.memory_check_refused, pool.name, server_words(answer)
            )
            await give_back(pool, conn)
            raise fault from answer
        refused = stored_version.refusal(pool, conn)
        if refused is None:
            return conn
        await pool.putconn(conn)
        raise refused


async def give_back(pool: Any, conn: Any) -> None:
    """Returns ``conn`` to ``pool`` with its transaction rolled back. A connection that cannot
    be rolled back (its server gone, a statement still running after a cancel) is closed,
    and the pool replaces it."""
    status = conn.pgconn.transaction_status
    try:
        if status in (TransactionStatus.INTRANS, TransactionStatus.INERROR):
            await conn.rollback()
        elif status == TransactionStatus.ACTIVE:
            await conn.close()
    except BaseException as error:
        await conn.close()
        await pool.putconn(conn)
        if not isinstance(error, Exception):
            raise
        return
    await pool.putconn(conn)


async def _failed(pool: Any, conn: Any, error: BaseException, needs_memory: bool) -> BaseException:
    """The error a call raises for ``error`` on ``conn``, once the connection is back: the
    pavix error of a fault of the server's, else ``error`` itself."""
    fault = await server_fault(pool, conn, error, needs_memory=needs_memory)
    await give_back(pool, conn)
    return error if fault is None else fault


@contextlib.asynccontextmanager
async def borrowed(pool: Any, *, needs_memory: bool = True) -> AsyncIterator[Any]:
    """A connection of ``pool`` for the block (``lend``); the block's transaction commits as it
    ends, and rolls back when the block raises. Whatever the server ends or refuses, in the
    block or at its commit, raises its pavix error, the connection back in the pool."""
    conn = await lend(pool, needs_memory=needs_memory)
    try:
        yield conn
        await conn.commit()
    except BaseException as error:
        failure = await _failed(pool, conn, error, needs_memory)
        if failure is error:
            raise
        raise failure from error
    await pool.putconn(conn)


def _timeout_setting(error: psycopg.Error) -> str | None:
    if not isinstance(error, (psycopg.errors.QueryCanceled, psycopg.errors.LockNotAvailable)):
        return None
    text = str(error)
    for words, setting in _TIMEOUT_SETTINGS:
        if words in text:
            return setting
    return None


async def _timed_out(conn: Any, setting: str, error: psycopg.Error) -> Exception:
    await conn.rollback()
    async with conn.cursor() as cur:
        await cur.execute(sql.SQL("SHOW {}").format(sql.Identifier(setting)))
        row = await cur.fetchone()
    await conn.rollback()
    reason = server_words(error)
    if row is None:
        return make_error(ErrorCode.memory_call_stopped, setting, reason)
    return make_error(ErrorCode.memory_call_stopped_at_value, setting, row[0], reason)


async def reading(pool: Any, body: Callable[[Any], Awaitable[_T]]) -> _T:
    """Runs ``body`` on a connection borrowed from ``pool`` and returns its result."""
    async with borrowed(pool) as conn:
        try:
            return await body(conn)
        except psycopg.errors.FeatureNotSupported as error:
            if _STALE_PLAN not in str(error):
                raise
        # Rolling back forgets the connection's prepared statements, here and on the server;
        # the second run prepares them for the schema as it is now.
        await conn.rollback()
        return await body(conn)
