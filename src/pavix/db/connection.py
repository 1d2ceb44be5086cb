"""Connecting to the translation memory: the writer and reader pools and their checks."""

import asyncio
import difflib
import re
import weakref
from collections.abc import Awaitable, Callable
from typing import Any, TypeAlias

import psycopg
from psycopg.conninfo import conninfo_to_dict, make_conninfo
from psycopg_pool import AsyncConnectionPool

from pavix import _operations
from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error
from pavix.db._arguments import memory_checkers
from pavix.db.calls import unclosed_handles
from pavix.db.calls.driver_records import driver_records_kept_in
from pavix.db.calls.handle_calls import HOME_LOOPS, SYNC_LOOPS, quietly
from pavix.db.calls.loop_thread import LoopThread
from pavix.db.operations import TranslationMemory
from pavix.db.pools.borrowing import connect_seconds, probe_server
from pavix.db.pools.memory_pool import MemoryPool
from pavix.db.pools.pool_pair import WriterReaderPool, close_pool_pair
from pavix.pavixcore import records as _records

__all__ = ["Connection", "PasswordFactory", "WriterReaderPool", "connect", "connect_sync"]

PasswordFactory: TypeAlias = Callable[[], str]
Connection: TypeAlias = psycopg.AsyncConnection[tuple[Any, ...]]

_PIPELINE_MIN_VERSION = 14
# libpq's refusal of a keyword it does not know, in keyword=value and in URI form.
_UNKNOWN_KEYWORD = re.compile(
    r'(?:invalid connection option|invalid URI query parameter:) "(?P<keyword>[^"\n]*)"'
)
# How alike a keyword must be to one libpq knows to count as its typo ("sslmod", "passwrd").
_TYPO_SIMILARITY = 0.8


def _sanitize_uri(uri: str) -> str:
    """The connection string as a log line may show it: keyword/value form, password masked."""
    try:
        params = conninfo_to_dict(uri)
        if "password" in params:
            params["password"] = "***"
        return make_conninfo("", **params)
    except Exception:
        return "<invalid connection info>"


def _resolve_password_factory(
    password: str | None, password_factory: PasswordFactory | None
) -> PasswordFactory | None:
    if password is not None and password_factory is not None:
        raise make_error(ErrorCode.pass_either_password_password_factory_not)
    if password is None:
        return password_factory
    return lambda: password


def _refuse_unparsable(uri: str) -> None:
    """libpq's parse errors quote the text around the fault, which may be a fragment of the
    password: an unparsable string is refused with a message of our own that quotes none,
    except for a keyword that is a near miss of one libpq knows (a typo of the caller's)."""
    try:
        conninfo_to_dict(uri)
        return
    except psycopg.Error as error:
        typo = _mistyped_keyword(str(error))
    if typo is not None:
        raise make_error(ErrorCode.connection_string_keyword_unknown, *typo)
    raise make_error(ErrorCode.connection_string_cannot_parsed_as_postgresql)


def _mistyped_keyword(message: str) -> tuple[str, str] | None:
    """(the keyword, the one libpq knows that it nearly spells) from libpq's refusal of an
    unknown keyword. A name far from every keyword may be a piece of an unquoted password
    ("password=abc Kx7=Wm4" makes "Kx7" a keyword): it is not repeated."""
    found = _UNKNOWN_KEYWORD.match(message)
    if found is None:
        return None
    known = [option.keyword.decode() for option in psycopg.pq.Conninfo.get_defaults()]
    close = difflib.get_close_matches(found["keyword"], known, n=1, cutoff=_TYPO_SIMILARITY)
    return (found["keyword"], close[0]) if close else None


def _connection_info(uri: str, password_factory: PasswordFactory | None, ssl: bool) -> str:
    _refuse_unparsable(uri)
    conninfo = uri
    if password_factory is not None:
        password = password_factory()
        if not isinstance(password, str):
            raise make_error(
                ErrorCode.password_factory_must_return_str_not, type(password).__name__
            )
        conninfo = make_conninfo(conninfo, password=password)
    if not ssl:
        return conninfo
    # The parsed keyword decides: "sslmode=" inside a password or an application name is no
    # mode of the caller's and must not cancel the required encryption.
    if "sslmode" in conninfo_to_dict(conninfo):
        return conninfo
    return make_conninfo(conninfo, sslmode="require")


async def _create_pool(
    uri: str,
    *,
    pool_size: int,
    min_size: int,
    password_factory: PasswordFactory | None,
    ssl: bool,
    name: str,
    timeout: float,
) -> AsyncConnectionPool:
    conninfo = _connection_info(uri, password_factory, ssl)
    # A connection is checked as it is handed out, so one the server dropped while it sat idle
    # (a restart) is replaced instead of failing the caller's next request; when the server is
    # gone, the borrow fails at once (pavix.db.pools.memory_pool).
    # A connection attempt is bounded as the first one is (the timeout, or the connection
    # string's shorter connect_timeout), so a host that never answers fails a borrow in time.
    pool = MemoryPool(
        conninfo,
        min_size=min_size,
        max_size=pool_size,
        open=False,
        name=name,
        timeout=timeout,
        kwargs={"connect_timeout": connect_seconds(conninfo, timeout)},
    )
    try:
        await pool.open()
        # The pool makes its first connections in the background; one made here first fails
        # at once with the server's (or the network's) reason.
        await probe_server(conninfo, timeout)
    except Exception as error:
        text = str(error)
        await pool.close()
        raise make_error(ErrorCode.failed_open_connection_pool_check_that, name, text) from None
    return pool


async def _health_check(pool: AsyncConnectionPool, name: str) -> None:
    try:
        async with pool.connection() as conn, conn.cursor() as cur:
            await cur.execute("SELECT 1")
    except Exception as error:
        raise make_error(
            ErrorCode.database_health_check_failed_verify_connection, name, error
        ) from None


async def _pg_major_version(pool: AsyncConnectionPool) -> int:
    async with pool.connection() as conn, conn.cursor() as cur:
        await cur.execute("SHOW server_version_num")
        row = await cur.fetchone()
    if row is None:
        raise make_error(ErrorCode.could_not_determine_postgresql_server_version)
    return int(str(row[0])) // 10000


@driver_records_kept_in
async def _connect(
    *,
    uri: str,
    reader_uri: str | None,
    pool_size: int,
    min_size: int,
    password: str | None,
    password_factory: PasswordFactory | None,
    ssl: bool,
    pipeline: bool,
    timeout: float,
) -> TranslationMemory:
    """``connect`` once its row has checked every argument but the numbers' bounds: those
    judged, then the pools opened and checked. The pools' own tasks start here, and keep what
    the driver logs inside pavix."""
    _records.expect_at_least(pool_size, 1, "pool_size")
    if min_size < 0:
        raise make_error(ErrorCode.min_size_cannot_negative)
    if timeout <= 0:  # a NaN passes, as the bound is written
        raise make_error(ErrorCode.timeout_must_greater_than_0)
    factory = _resolve_password_factory(password, password_factory)
    effective_min = min(min_size, pool_size)
    logger.info(
        "Connecting to database at %s (pool_size=%d, min_size=%d, ssl=%s)",
        _sanitize_uri(uri),
        pool_size,
        effective_min,
        ssl,
    )
    settings = dict(
        pool_size=pool_size,
        min_size=effective_min,
        password_factory=factory,
        ssl=ssl,
        timeout=float(timeout),
    )
    writer = await _create_pool(uri, name="pavix-writer", **settings)
    reader = writer
    try:
        if reader_uri is not None:
            logger.info("Connecting reader pool at %s", _sanitize_uri(reader_uri))
            reader = await _create_pool(reader_uri, name="pavix-reader", **settings)
        await _health_check(writer, "writer")
        if reader is not writer:
            await _health_check(reader, "reader")
        if pipeline:
            writer_version = await _pg_major_version(writer)
            reader_version = writer_version if reader is writer else await _pg_major_version(reader)
            version = min(writer_version, reader_version)
            if version < _PIPELINE_MIN_VERSION:
                raise make_error(
                    ErrorCode.postgresql_detected_pipeline_mode_requires_postgresql, version
                )
            logger.info("PostgreSQL %d detected; pipeline mode enabled.", version)
        else:
            logger.info("Database pipeline mode disabled.")
        logger.info("Database connection established successfully.")
        pools = WriterReaderPool(writer=writer, reader=reader)
        HOME_LOOPS[pools] = weakref.ref(asyncio.get_running_loop())
        return TranslationMemory(pools, pipeline)
    except BaseException:
        logger.exception("Database connection failed for %s", _sanitize_uri(uri))
        await writer.close()
        if reader is not writer:
            await reader.close()
        raise


def _connect_blocking(awaitable):
    """``connect_sync``: the awaitable of ``connect`` run on an event loop of the handle's own."""
    loop_thread = LoopThread()
    try:
        memory = loop_thread.run(awaitable)
    except BaseException:
        loop_thread.finish()
        loop_thread.join()
        raise
    pools = memory._pools
    writer, reader = pools.writer, pools.reader
    # The loop closes the pools as it ends, whoever ends it: the handle's close, the collector
    # taking a handle dropped unclosed, the exit hook. (It holds the pools, not the pair.)
    loop_thread.own(lambda: quietly(close_pool_pair(writer, reader)))
    SYNC_LOOPS[pools] = loop_thread
    unclosed_handles.keep(pools, loop_thread, _sanitize_uri(writer.conninfo))
    return memory


# connect and connect_sync: one row, the awaitable form and its blocking twin, each checking
# its arguments once by the row.
_checks = memory_checkers((_operations.MEMORY_CONNECT,))


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# [
#     {
#         **_operations.MEMORY_CONNECT,
#         "name": name,
#         "returns": returns,
#         "doc": doc,
#         "body": body,
#     }
#     for name, returns, doc, body in zip(
#         ("connect", "connect_sync"),
#         _operations.MEMORY_CONNECT["returns"],
#         _operations.MEMORY_CONNECT["docs"],
#         (
#             made.checked_by_name(_operations.MEMORY_CONNECT, "_connect"),
#             made.checked_by_name(
#                 _operations.MEMORY_CONNECT, "_connect", wrapped="_connect_blocking"
#             ),
#         ),
#         strict=True,
#     )
# ]
def connect(
    uri: str,
    *,
    reader_uri: str | None = None,
    pool_size: int = 4,
    min_size: int = 2,
    password: str | None = None,
    password_factory: PasswordFactory | None = None,
    ssl: bool = False,
    pipeline: bool = True,
    timeout: float = 30.0,
) -> Awaitable[TranslationMemory]:
    """Opens and checks the pools and returns the handle that owns them (awaitable)."""
    (
        uri,
        reader_uri,
        pool_size,
        min_size,
        password,
        password_factory,
        ssl,
        pipeline,
        timeout,
    ) = _checks.connect(
        uri=uri,
        reader_uri=reader_uri,
        pool_size=pool_size,
        min_size=min_size,
        password=password,
        password_factory=password_factory,
        ssl=ssl,
        pipeline=pipeline,
        timeout=timeout,
    )
    return _connect(
        uri=uri,
        reader_uri=reader_uri,
        pool_size=pool_size,
        min_size=min_size,
        password=password,
        password_factory=password_factory,
        ssl=ssl,
        pipeline=pipeline,
        timeout=timeout,
    )


def connect_sync(
    uri: str,
    *,
    reader_uri: str | None = None,
    pool_size: int = 4,
    min_size: int = 2,
    password: str | None = None,
    password_factory: PasswordFactory | None = None,
    ssl: bool = False,
    pipeline: bool = True,
    timeout: float = 30.0,
) -> TranslationMemory:
    """The blocking twin of connect. The pools live on an event loop of the handle's own, on
    which every blocking operation of the handle then runs, so they stay usable from call to
    call (an asynchronous pool belongs to the loop that opened it)."""
    (
        uri,
        reader_uri,
        pool_size,
        min_size,
        password,
        password_factory,
        ssl,
        pipeline,
        timeout,
    ) = _checks.connect(
        uri=uri,
        reader_uri=reader_uri,
        pool_size=pool_size,
        min_size=min_size,
        password=password,
        password_factory=password_factory,
        ssl=ssl,
        pipeline=pipeline,
        timeout=timeout,
    )
    return _connect_blocking(
        _connect(
            uri=uri,
            reader_uri=reader_uri,
            pool_size=pool_size,
            min_size=min_size,
            password=password,
            password_factory=password_factory,
            ssl=ssl,
            pipeline=pipeline,
            timeout=timeout,
        )
    )


# End of the functions made from the rows.
