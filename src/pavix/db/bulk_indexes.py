"""The indexes a load's merge never reads, around a bulk load: dropped before its rows go in,
built anew after.

A trigram (GIN) index takes dozens of entries per row, and keeping it, and the match and
listing indexes, up row by row costs a load most of its time; building them once over the
finished table costs a fraction of that. A load takes this road when it brings at least
BULK_LOAD_ROWS rows and no fewer than the memory already holds (the new indexes cover every
stored row). Both steps belong to the load's transaction: a load that fails or is interrupted
gets its indexes back with the rollback. While the load runs, the dropped indexes keep the
memory's readers waiting until its commit; a load that finds the table in use keeps the
indexes instead of waiting for it.
"""

from __future__ import annotations

from typing import Any

import psycopg

from pavix.db import schema

__all__ = [
    "BULK_LOAD_ROWS",
    "LOCK_WAIT",
    "drop_merge_unused_indexes",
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
