"""The partition of a source locale, made on the first load of the locale.

`CREATE TABLE ... PARTITION OF` takes the unit table's exclusive lock, which waits for every
open read (a stream holds its read until it is closed, and the program loading may be the one
holding it). The partition is therefore made as a table of its own and then attached, which
takes the unit table's share-update-exclusive lock, one no reader conflicts with. Attaching
also takes the exclusive lock of the default partition (whose rows the server checks, and
which every load's writes touch) and, for the child tables' foreign keys, a lock that
conflicts with every load writing those tables: a partition can be attached only while no load
writes. Every load holds the lock of ``loads_writing`` shared for its transaction; the attach
takes it exclusively, waiting without a limit for the loads that hold it to commit, and the
loads that come after wait for the attach in turn, which is short. What an attach still meets
are reads (a stream of a locale stored in the default partition): each attempt waits
`ATTEMPT_LOCK_TIMEOUT` for their locks, so that no reader queues behind it, and lets the loads
go on between attempts; after `LOCK_WAIT_SECONDS` of such waits the load gives up with a
TimeoutError naming who holds them.
"""

from __future__ import annotations

import asyncio
import time
from typing import Any

import psycopg
from psycopg import sql

from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.db.tables import schema

__all__ = [
    "ATTEMPT_LOCK_TIMEOUT",
    "LOCK_WAIT_SECONDS",
    "ensure_partition",
    "loads_writing",
]

ATTEMPT_LOCK_TIMEOUT = "100ms"
LOCK_WAIT_SECONDS = 60.0

# The lock every load holds shared while it writes, and an attach holds exclusively: a load
# may wait for an attach, and an attach for the loads before it, but none fails for the other.
_LOADS_WRITING = (
    "SELECT pg_advisory_xact_lock(hashtextextended('pavix translation memory loads writing', 0))"
)
_FIRST_PAUSE = 0.05
_LONGEST_PAUSE = 2.0

_IS_PARTITION = "SELECT c.relispartition FROM pg_class AS c WHERE c.oid = to_regclass(%s)"

# Locks of other sessions that an attach waits for: on the unit table those that conflict with
# share update exclusive, on the default partition any, on the child tables those that conflict
# with share row exclusive, and the lock of another load making the same partition.
_HOLDERS = """
SELECT DISTINCT l.pid, l.mode, coalesce(c.relname, 'the partition ' || %s),
    coalesce(nullif(a.application_name, ''), '-'), coalesce(a.state, '-'),
    left(regexp_replace(coalesce(a.query, ''), '\\s+', ' ', 'g'), 120)
FROM pg_locks AS l
LEFT JOIN pg_class AS c ON c.oid = l.relation
LEFT JOIN pg_stat_activity AS a ON a.pid = l.pid
WHERE l.granted AND l.pid <> pg_backend_pid()
    AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())
    AND (
        (l.relation = to_regclass('translation_units') AND l.mode IN (
            'ShareUpdateExclusiveLock', 'ShareLock', 'ShareRowExclusiveLock', 'ExclusiveLock',
            'AccessExclusiveLock'))
        OR l.relation = to_regclass('tu_default')
        OR (l.relation IN (
                to_regclass('unit_tags'), to_regclass('segment_parts'),
                to_regclass('unit_comments'))
            AND l.mode IN (
                'RowExclusiveLock', 'ShareUpdateExclusiveLock', 'ShareLock',
                'ShareRowExclusiveLock', 'ExclusiveLock', 'AccessExclusiveLock'))
        OR (l.locktype = 'advisory' AND l.objsubid = 1
            AND ((l.classid::bigint << 32) | l.objid::bigint) = hashtextextended(%s, 0))
    )
ORDER BY 1, 2, 3
"""


def loads_writing(*, shared: bool) -> str:
    """The lock every load holds while it writes, as a load takes it (``shared``) or as an
    attach does (exclusively)."""
    if not shared:
        return _LOADS_WRITING
    return _LOADS_WRITING.replace("pg_advisory_xact_lock(", "pg_advisory_xact_lock_shared(", 1)


async def _attach(conn: Any, name: str, source_locale: str, loads_ended: list[float]) -> None:
    """Makes and attaches the partition ``name`` of ``source_locale`` unless it is there, and
    records it; notes in ``loads_ended`` when no load wrote any more. Raises LockNotAvailable
    when a reader's lock is not had within one attempt (or DeadlockDetected when the attempt
    was the one a deadlock ended)."""
    async with conn.cursor() as cur:
        # Two first loads of one locale would both make its partition; the second waits here
        # for the first to commit and then finds it attached.
        await cur.execute("SELECT pg_advisory_xact_lock(hashtextextended(%s, 0))", (name,))
        await cur.execute(_IS_PARTITION, (name,))
        row = await cur.fetchone()
        if row is None or not row[0]:
            await cur.execute(loads_writing(shared=False))
            loads_ended.append(time.monotonic())
            await cur.execute(
                "SELECT set_config('lock_timeout', %s, true)", (ATTEMPT_LOCK_TIMEOUT,)
            )
            table = sql.Identifier(name)
            if row is None:
                await cur.execute(
                    sql.SQL(
                        "CREATE TABLE {} (LIKE translation_units"
                        " INCLUDING DEFAULTS INCLUDING GENERATED) {}"
                    ).format(table, sql.SQL(schema.UNIT_TABLE_STORAGE))
                )
            await cur.execute(
                sql.SQL(
                    "ALTER TABLE translation_units ATTACH PARTITION {} FOR VALUES IN ({})"
                ).format(table, sql.Literal(source_locale))
            )
        await cur.execute(
            "INSERT INTO _pavix_meta (key, value) VALUES (%s, %s)"
            " ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value",
            ("partition:" + source_locale, name),
        )


async def _holders(conn: Any, name: str) -> str:
    """Who holds what the attach of ``name`` waits for, one line per process and lock."""
    async with conn.cursor() as cur:
        await cur.execute(_HOLDERS, (name, name))
        rows = await cur.fetchall()
    if not rows:
        return error_text(ErrorCode.partition_lock_holders_gone)
    return "; ".join(error_text(ErrorCode.partition_lock_holder, *row) for row in rows)


async def ensure_partition(conn: Any, name: str, source_locale: str) -> None:
    """Makes sure the partition ``name`` of ``source_locale`` is attached, in ``conn``'s open
    transaction (which has run no statement yet), waiting for the loads that write meanwhile;
    raises TimeoutError, naming the holders of the locks it needs, when readers hold them
    through LOCK_WAIT_SECONDS of its attempts."""
    # Whatever the connection's default isolation, each attempt reads the catalog as it is
    # then: a partition another load attached meanwhile is found, not made a second time.
    async with conn.cursor() as cur:
        await cur.execute("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")
    # The time the attempts waited for readers' locks, and the pauses between them; waits for
    # loads are not counted: a load may wait for others as long as they take.
    waited = 0.0
    pause = _FIRST_PAUSE
    while True:
        loads_ended: list[float] = []
        try:
            # A savepoint: an attempt whose lock timed out leaves the transaction usable, and
            # gives its locks (the loads' lock with them) back.
            async with conn.transaction():
                await _attach(conn, name, source_locale, loads_ended)
            return
        except (psycopg.errors.LockNotAvailable, psycopg.errors.DeadlockDetected) as error:
            if pause == _FIRST_PAUSE:
                logger.info("Partition %s waits for locks other sessions hold", name)
            if loads_ended:
                waited += time.monotonic() - loads_ended[0]
            left = LOCK_WAIT_SECONDS - waited
            if left <= 0:
                holders = await _holders(conn, name)
                raise make_error(
                    ErrorCode.partition_lock_wait_exceeded,
                    source_locale,
                    name,
                    LOCK_WAIT_SECONDS,
                    holders,
                ) from error
        await asyncio.sleep(min(pause, left))
        waited += min(pause, left)
        pause = min(2 * pause, _LONGEST_PAUSE)
