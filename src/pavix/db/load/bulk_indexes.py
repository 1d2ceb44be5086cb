"""The index handling and statistics of a bulk load.

A load keeps every index and takes only row locks and the locks of ordinary writes, so
readers go on matching while it runs and see the memory as it was until it commits. Only the
first load of an empty memory may drop the indexes its merge never reads and build them once
over the finished table: a trigram (GIN) index takes dozens of entries per row, and keeping
it up row by row costs a load most of its time. Dropping an index takes the table's exclusive
lock until the commit; on an empty memory a reader waiting for it misses nothing it could
have found. A load that finds the table in use keeps the indexes instead of waiting for it.
Both steps belong to the load's transaction: a load that fails gets its indexes back with the
rollback.

A load that brings many rows against what the memory holds ends by analysing the tables it
wrote, so the planner does not go on planning the match queries for the table as it was.
"""

from __future__ import annotations

from typing import Any

import psycopg
from psycopg import sql

from pavix.db.tables import schema

__all__ = [
    "BULK_LOAD_ROWS",
    "LOCK_WAIT",
    "analyse_loaded_tables",
    "drop_merge_unused_indexes",
    "memory_is_empty",
    "rebuild_merge_unused_indexes",
    "stored_rows",
]

BULK_LOAD_ROWS = 20_000

# Rows of the unit table or of its partitions (a partitioned parent holds none of its own, and
# its count would repeat theirs): the planner's count where a table has been
# analysed (or vacuumed), else its size over a generous row width.
_STORED_ROWS = """
SELECT coalesce(sum(
    CASE WHEN c.reltuples >= 0 THEN c.reltuples ELSE pg_relation_size(c.oid) / 400.0 END
), 0)::float8
FROM pg_class AS c
WHERE c.relkind = 'r'
    AND (c.oid = 'translation_units'::regclass
         OR c.oid IN (
             SELECT inhrelid FROM pg_inherits WHERE inhparent = 'translation_units'::regclass
         ))
"""

# How long a load waits for the table before it gives up dropping the indexes.
LOCK_WAIT = "1s"
_SET_LOCK_TIMEOUT = "SELECT set_config('lock_timeout', %s, true)"

# The builds may use more memory than a row-by-row session needs (local to the transaction).
_BUILD_MEMORY = "SET LOCAL maintenance_work_mem = '256MB'"


_MEMORY_IS_EMPTY = "SELECT NOT EXISTS (SELECT 1 FROM translation_units)"

# The child tables a load writes beside the unit table.
_CHILD_TABLES = ("unit_tags", "segment_parts", "unit_comments")


async def memory_is_empty(conn: Any) -> bool:
    """Whether the memory holds no unit that this transaction can see."""
    async with conn.cursor() as cur:
        await cur.execute(_MEMORY_IS_EMPTY)
        row = await cur.fetchone()
    return bool(row and row[0])


async def analyse_loaded_tables(conn: Any, unit_table: str) -> None:
    """Statistics for the tables a load wrote: the unit table it filled (for a partitioned
    memory the locale's partition, which the match queries of the locale read) and the child
    tables. ANALYZE takes a lock that readers and writers of rows pass freely."""
    async with conn.cursor() as cur:
        for table in (unit_table, *_CHILD_TABLES):
            await cur.execute(sql.SQL("ANALYZE {}").format(sql.Identifier(table)))


async def stored_rows(conn: Any) -> float:
    async with conn.cursor() as cur:
        await cur.execute(_STORED_ROWS)
        row = await cur.fetchone()
    return 0.0 if row is None else float(row[0])


async def drop_merge_unused_indexes(conn: Any) -> bool:
    """Drops the indexes the merge never reads and says so; False, with nothing dropped,
    when the table is in use (an open stream or a reader's transaction): the load then keeps
    the indexes up row by row rather than wait for them."""
    async with conn.cursor() as cur:
        await cur.execute("SELECT current_setting('lock_timeout')")
        row = await cur.fetchone()
        try:
            async with conn.transaction():  # a savepoint: a refused drop leaves the load whole
                await cur.execute(_SET_LOCK_TIMEOUT, (LOCK_WAIT,))
                for name in schema.BULK_REBUILT_INDEXES:
                    await cur.execute(f"DROP INDEX IF EXISTS {name}")
                await cur.execute(_SET_LOCK_TIMEOUT, (row[0] if row else "0",))
        except psycopg.errors.LockNotAvailable:
            return False
    return True


async def rebuild_merge_unused_indexes(conn: Any) -> None:
    async with conn.cursor() as cur:
        await cur.execute(_BUILD_MEMORY)
        for statement in schema.BULK_REBUILT_INDEXES.values():
            await cur.execute(statement)
