"""What setup finds of an existing memory's tables beyond its stored version, and restores.

The stored version says what setup made, but clients may change the tables after it: drop a
table, an index or an extension, rename or drop a column, or write the version row. Setup
makes every table, index and extension of the schema that is missing (each statement of the
schema says IF NOT EXISTS), restores the references of the child tables to the unit table
that dropping it took with them, and migrates from the version the unit table's columns show
when the stored one is older. What it cannot make again it names in a pavix error: a column
renamed or dropped (its values are gone), a stored version that is no number.
"""

from __future__ import annotations

from typing import Any

from psycopg import sql

from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error
from pavix.db.load import projection_record
from pavix.db.tables import schema

__all__ = [
    "readable_version",
    "refuse_missing_columns",
    "restore_references",
    "version_to_migrate_from",
]

_COLUMNS = """
SELECT coalesce(array_agg(attname::text), '{}') FROM pg_attribute
WHERE attrelid = to_regclass(%s) AND attnum > 0 AND NOT attisdropped
"""
_EXISTS = "SELECT to_regclass(%s) IS NOT NULL"

# Whether every table of unit rows has the storage version 5 gave them.
_SPACIOUS = """
SELECT coalesce(bool_and(c.reloptions @> %s), false) FROM pg_class AS c
WHERE c.relkind = 'r'
    AND (c.oid = 'translation_units'::regclass
         OR c.oid IN (
             SELECT inhrelid FROM pg_inherits WHERE inhparent = 'translation_units'::regclass
         ))
"""

# The child tables that no longer refer to the unit table (dropping it drops the references).
_UNREFERENCED = """
SELECT child FROM unnest(%s::text[]) AS child
WHERE to_regclass(child) IS NOT NULL AND NOT EXISTS (
    SELECT FROM pg_constraint
    WHERE conrelid = to_regclass(child) AND contype = 'f'
        AND confrelid = to_regclass('translation_units')
)
"""
_CHILD_TABLES = ("unit_tags", "segment_parts", "unit_comments")

# The records a memory keeps per source locale (its partition, its placeholder syntaxes).
_LOCALE_RECORDS = ("partition:", projection_record.record_key(""))


async def _columns(cur: Any, table: str) -> set[str] | None:
    await cur.execute(_EXISTS, (table,))
    row = await cur.fetchone()
    if not (row and row[0]):
        return None
    await cur.execute(_COLUMNS, (table,))
    row = await cur.fetchone()
    return set(row[0]) if row else set()


async def _tables_version(cur: Any) -> int | None:
    """The version the unit table's columns show (None: there is no unit table): each
    version added columns but version 5, which set the storage of the tables of unit rows."""
    found = await _columns(cur, "translation_units")
    if found is None:
        return None
    if "target_maps_to_source" in found:
        return 6
    if "target_key_hash" in found:
        await cur.execute(_SPACIOUS, (schema.UNIT_TABLE_OPTIONS,))
        row = await cur.fetchone()
        return 5 if row and row[0] else 4
    if "source_code_identity" in found:
        return 3
    return 2 if "source_match_text" in found else 1


async def readable_version(cur: Any, stored: Any, pool_name: str) -> int:
    """The stored schema version as a number; a text no pavix writes raises a pavix error
    naming the version the tables show and the statement that records it."""
    try:
        return int(str(stored))
    except ValueError:
        pass
    shown = await _tables_version(cur)
    if shown is None:
        raise make_error(ErrorCode.memory_schema_version_unreadable_no_table, pool_name, stored)
    raise make_error(
        ErrorCode.memory_schema_version_unreadable_tables, pool_name, stored, shown, shown
    )


async def version_to_migrate_from(cur: Any, stored: int, partitioned: bool) -> int:
    """The version the memory's migrations start from: the stored one, or the version the
    unit table's columns show when it is newer. A memory whose unit table is missing gets the
    whole schema of the current version anew, and forgets the records of its locales."""
    if stored < schema.CURRENT_VERSION and stored + 1 not in schema.MIGRATIONS:
        return stored  # no migration starts there, which setup says
    shown = await _tables_version(cur)
    if shown is None:
        logger.info("The memory's unit table is missing: creating the schema anew")
        await cur.execute(schema.schema_for_partitioning(partitioned))
        for prefix in _LOCALE_RECORDS:
            await cur.execute("DELETE FROM _pavix_meta WHERE starts_with(key, %s)", (prefix,))
        return schema.CURRENT_VERSION
    if shown > stored:
        logger.info(
            "The stored schema version %d is older than the memory's tables (version %d):"
            " migrating from the tables' version",
            stored,
            shown,
        )
        return shown
    return stored


async def restore_references(cur: Any) -> None:
    """Makes the child tables refer to the unit table again where a drop of it took their
    references; their rows of units no longer stored go first (no call can reach them)."""
    await cur.execute(_UNREFERENCED, (list(_CHILD_TABLES),))
    for (child,) in await cur.fetchall():
        table = sql.Identifier(child)
        await cur.execute(
            sql.SQL(
                "DELETE FROM {} AS child WHERE NOT EXISTS (SELECT FROM translation_units AS unit"
                " WHERE unit.id = child.unit_id AND unit.source_locale = child.source_locale)"
            ).format(table)
        )
        logger.info(
            "Restoring the reference of %s to translation_units (%d rows of units no longer"
            " stored removed)",
            child,
            cur.rowcount,
        )
        await cur.execute(
            sql.SQL(
                "ALTER TABLE {} ADD FOREIGN KEY (unit_id, source_locale)"
                " REFERENCES translation_units (id, source_locale) ON DELETE CASCADE"
            ).format(table)
        )


async def refuse_missing_columns(cur: Any, pool_name: str, tables: tuple[str, ...]) -> None:
    """Raises a pavix error naming every column of ``tables`` (those that exist) that is not
    there, with the columns of theirs this version does not know (a renamed one among them)."""
    missing: list[str] = []
    unknown: list[str] = []
    for table in tables:
        found = await _columns(cur, table)
        if found is None:
            continue
        expected = schema.TABLE_COLUMNS[table]
        lacking = [f"{table}.{column}" for column in expected if column not in found]
        if lacking:
            missing += lacking
            unknown += sorted(f"{table}.{column}" for column in found - set(expected))
    if missing:
        raise make_error(
            ErrorCode.memory_columns_missing,
            pool_name,
            ", ".join(missing),
            ", ".join(unknown) or "none",
        )
