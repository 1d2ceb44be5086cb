"""The setup of a memory: its schema made in a database that holds none, or an existing one
migrated to this package's version and whatever it misses made again, under one advisory lock
so that setups from several processes at once take their turns; then the placeholder reindex
(``pavix.db.tables._placeholder_reindex``) and the placeholder indexes."""

from __future__ import annotations

from collections.abc import Awaitable, Callable
from typing import TYPE_CHECKING

from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error
from pavix.db.pools.borrowing import borrowed
from pavix.db.tables import schema, schema_repair
from pavix.db.tables._placeholder_reindex import DEFAULT_REINDEX_BATCH_BYTES

if TYPE_CHECKING:
    from psycopg_pool import AsyncConnectionPool

__all__ = ["set_up"]

# Held by every transaction that creates or migrates the schema, until it ends: setups run
# from several processes at once take their turns, and each finds what the one before made.
_SCHEMA_LOCK = (
    "SELECT pg_advisory_xact_lock(hashtextextended('pavix translation memory schema', 0))"
)

_VERSION_UPSERT = (
    "INSERT INTO _pavix_meta (key, value) VALUES ('schema_version', %s)"
    " ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value"
)


async def set_up(
    writer: AsyncConnectionPool,
    partitioned: bool,
    note_layout: Callable[[bool], None],
    reindex: Callable[..., Awaitable[int]],
) -> None:
    """Sets up the memory of ``writer``'s database; ``note_layout`` is told whether its units
    are partitioned as soon as that is known, ``reindex`` is the handle's placeholder reindex."""
    logger.info("Setting up database schema (partitioned=%s)", partitioned)
    pool_name = writer.name
    # The one call that makes the memory: a database without one is what it expects.
    async with borrowed(writer, needs_memory=False) as conn, conn.cursor() as cur:
        await cur.execute(_SCHEMA_LOCK)
        logger.debug("Creating database extensions")
        await cur.execute(schema.CREATE_EXTENSIONS)
        logger.debug("Checking pavix schema metadata")
        await cur.execute(schema.CREATE_META_TABLE)
        await schema_repair.refuse_missing_columns(cur, pool_name, ("_pavix_meta",))
        await cur.execute("SELECT value FROM _pavix_meta WHERE key = 'schema_version'")
        row = await cur.fetchone()
        if row is None:
            logger.info("Creating pavix database schema version %d", schema.CURRENT_VERSION)
            await cur.execute(schema.schema_for_partitioning(partitioned))
            await cur.execute(
                "INSERT INTO _pavix_meta (key, value) VALUES"
                " ('schema_version', %s), ('created_at', now()::text), ('partitioned', %s)"
                " ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value",
                (str(schema.CURRENT_VERSION), "true" if partitioned else "false"),
            )
            note_layout(partitioned)
        else:
            version = await schema_repair.readable_version(cur, row[0], pool_name)
            if version > schema.CURRENT_VERSION:
                raise make_error(ErrorCode.database_schema_newer_than_this_pavix)
            await cur.execute("SELECT value FROM _pavix_meta WHERE key = 'partitioned'")
            layout = await cur.fetchone()
            stored_partitioned = layout is None or str(layout[0]) == "true"
            if stored_partitioned != partitioned:
                raise make_error(ErrorCode.translation_units_already_exists_with_different)
            note_layout(stored_partitioned)
            start = await schema_repair.version_to_migrate_from(cur, version, stored_partitioned)
            for target in range(start + 1, schema.CURRENT_VERSION + 1):
                migration = schema.MIGRATIONS.get(target)
                if migration is None:
                    raise make_error(ErrorCode.no_database_migration_available_version, target)
                logger.info("Migrating pavix database schema to version %d", target)
                await cur.execute(migration)
                await cur.execute(_VERSION_UPSERT, (str(target),))
            if version < start == schema.CURRENT_VERSION:
                await cur.execute(_VERSION_UPSERT, (str(start),))
            # Whatever table or index of the schema is missing is made again.
            await cur.execute(schema.schema_for_partitioning(stored_partitioned))
            await schema_repair.restore_references(cur)
            await schema_repair.refuse_missing_columns(cur, pool_name, tuple(schema.TABLE_COLUMNS))
    # Part of this call: a close that has begun meanwhile waits for it.
    await reindex(batch_size=1000, max_batch_bytes=DEFAULT_REINDEX_BATCH_BYTES)
    async with borrowed(writer) as conn, conn.cursor() as cur:
        await cur.execute(_SCHEMA_LOCK)
        await cur.execute(schema.CREATE_PLACEHOLDER_INDEXES)
    logger.info("Database schema ready (version %d)", schema.CURRENT_VERSION)
