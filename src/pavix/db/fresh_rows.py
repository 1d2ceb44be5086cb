"""Rows a load copies straight into the stored tables.

The staged merge exists for rows that may meet a stored row of the same identity. A row of a
source locale of which the memory holds nothing, whose identity no earlier batch of the load
brought, can meet none: its unit, tag, part and comment rows go by COPY into the stored tables
as they are, which is what the merge would have inserted. The copy runs in a savepoint: a row
that another load has stored meanwhile under the same identity fails the unique constraint,
and the batch then goes through the merge after all.
"""

from __future__ import annotations

from typing import Any

import psycopg

from pavix.pavixcore import db as _db

__all__ = ["FreshRows", "copy_fresh_batch", "holds_no_rows"]

_COPY_STORED_UNITS = """
COPY translation_units (
    id, unit_key, source_text, source_match_text, placeholder_signature,
    placeholder_index_version, target_text, source_locale, target_locale, status,
    previous_source, next_source, project, domain, usage_count, plural_variant, plural_count,
    plural_category, extensions, source_code_identity
) FROM STDIN
"""

# The columns after a child row's key, the same in the stored table and in its staging twin
# (whose key is the load's id instead of the unit's).
TAG_COLUMNS = (
    "source_locale, tag_id, tag_type, position, tag_order, attribute_data, pair_id, "
    "original_name, original_text, attributes, is_source"
)
PART_COLUMNS = "source_locale, is_source, position, part_type, value"
COMMENT_COLUMNS = (
    "source_locale, context, timestamp, context_key, system, project, creator_id, extensions"
)


def child_copy(table: str, key: str, columns: str) -> str:
    """The COPY statement of a child table's rows: ``key`` first, then ``columns``."""
    return f"COPY {table} ({key}, {columns}) FROM STDIN"


_COPY_STORED_TAGS = child_copy("unit_tags", "unit_id", TAG_COLUMNS)
_COPY_STORED_PARTS = child_copy("segment_parts", "unit_id", PART_COLUMNS)
_COPY_STORED_COMMENTS = child_copy("unit_comments", "unit_id", COMMENT_COLUMNS)

# Read through the locale index (or the locale's partition alone).
_HOLDS_NO_ROWS = "SELECT NOT EXISTS (SELECT 1 FROM translation_units WHERE source_locale = %s)"


async def holds_no_rows(conn: Any, source_locale: str) -> bool:
    """Whether the memory holds no unit of ``source_locale`` that this transaction can see."""
    async with conn.cursor() as cur:
        await cur.execute(_HOLDS_NO_ROWS, (source_locale,))
        row = await cur.fetchone()
    return bool(row and row[0])


async def copy_fresh_batch(conn: Any, batch: list[Any]) -> bool:
    """Copies a de-duplicated batch of rows that meet no stored row into the stored tables;
    False, with nothing written, when one met a row stored meanwhile."""
    units, tags, parts, comments = _db.encode_stored_batch(batch)
    try:
        async with conn.transaction(), conn.cursor() as cur:
            for rows, statement in (
                (units, _COPY_STORED_UNITS),
                (tags, _COPY_STORED_TAGS),
                (parts, _COPY_STORED_PARTS),
                (comments, _COPY_STORED_COMMENTS),
            ):
                if rows:
                    async with cur.copy(statement) as copy:
                        await copy.write(rows)
    except psycopg.errors.UniqueViolation:
        return False
    return True


class FreshRows:
    """The straight road of one load into a source locale the memory held nothing of: the
    identities the load has brought, and whether the road is still open. A row that repeats
    an identity of an earlier batch is merged into the row that batch stored."""

    __slots__ = ("_identities", "_open")

    def __init__(self) -> None:
        self._identities = _db.LoadIdentities()
        self._open = True

    async def copy_new_rows(self, conn: Any, batch: list[Any]) -> tuple[list[Any], int]:
        """Copies the rows of ``batch`` whose identity no earlier batch of the load brought
        straight into the stored tables; returns the rows left to merge (the repeats) and the
        number copied. A copy that met a row another load stored meanwhile writes nothing and
        closes the road: that batch and the rest of the load are merged."""
        if not self._open:
            return batch, 0
        new, repeated = self._identities.split(batch)
        if not new:
            return batch, 0
        if await copy_fresh_batch(conn, new):
            return repeated, len(new)
        self._open = False
        return batch, 0
