"""Rows a load copies straight into the stored tables.

The staged merge exists for rows that may meet a stored row of the same identity. A row that
can meet none goes by COPY into the stored tables as it is, with its tag, part and comment
rows, which is what the merge would have inserted:

- into a source locale of which the memory holds nothing, a row whose identity no earlier
  batch of the load brought;
- into a memory in use, a row whose source, target locale and target no stored row of the
  source locale has. A translated row merges only into a stored row of its target, an
  untranslated one only into a stored untranslated one, and the stored identity holds the
  source (by its hash) and both locales; the project is not part of it, so a new project is no
  reason to copy. The load's own earlier batches are stored rows to it: the load's transaction
  sees them.

Into a memory in use, the load asks the server once for the keys of every stored row of its
source locale (a hash of the source, the target locale and the target, 8 bytes a row) and
compares its rows with them natively, with the identities of its own batches after that. A
memory that holds many more rows than the load brings would cost more to list than to ask
about: there each batch asks about its own rows instead, through the source hash index, until
the load has brought enough rows for the list to cost less.

The copy runs in a savepoint: a row that another load has stored meanwhile under the same
identity fails the unique constraint, and the batch then goes through the merge after all.
"""

from __future__ import annotations

from typing import Any

import psycopg

from pavix.pavixcore import db as _db

__all__ = [
    "LOOKUPS_BY_INDEX",
    "STORED_ROWS_PER_LOAD_ROW",
    "FreshRows",
    "copy_fresh_batch",
    "holds_no_rows",
    "split_by_stored_sources",
    "stored_source_keys",
]

# For the rest of the load's transaction: the load reaches stored rows only through their indexes
# (hashes, unit and map keys). A partition the load is filling has no statistics yet and looks
# small, and a scan of it per staged row would make a load quadratic. The penalty that setting
# puts on the staging tables' own scans must not start a compilation of every statement.
LOOKUPS_BY_INDEX = "SET LOCAL enable_seqscan = off; SET LOCAL jit = off"

_COPY_STORED_UNITS = """
COPY translation_units (
    id, unit_key, source_text, source_match_text, placeholder_signature,
    placeholder_index_version, target_text, source_locale, target_locale, status,
    previous_source, next_source, project, domain, usage_count, plural_variant, plural_count,
    plural_category, extensions, target_maps_to_source, source_code_identity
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


# The positions, in one array, of the batch's rows whose source (by its hash, through the hash
# index), target locale and target a stored row of the source locale has (an untranslated row:
# a stored untranslated one): each row looked up on its own, never by a scan of the table.
_STORED_SOURCES = """
SELECT coalesce(array_agg((batch.position - 1)::int), '{}')
FROM unnest(%s::text[], %s::text[], %s::text[])
    WITH ORDINALITY AS batch(source_text, target_locale, target_text, position)
WHERE EXISTS (
    SELECT FROM translation_units AS stored
    WHERE stored.source_locale = %s
        AND stored.source_hash = md5(batch.source_text)
        AND stored.target_locale || '' = batch.target_locale
        AND stored.target_hash IS NOT DISTINCT FROM md5(batch.target_text)
)
"""


# The keys of the stored rows of a source locale, 8 bytes a row end to end in one value, as the
# load computes them for its own rows: the first 8 bytes of the MD5 digest of the target locale
# and the target, each after its length in bytes ("-" for no target), then the source. A scan
# of the locale's rows, which the planner may choose though the load's lookups go by index.
_STORED_SOURCE_KEYS = """
SELECT coalesce(string_agg(substr(decode(md5(
    octet_length(stored.target_locale)::text || ':' || stored.target_locale
    || coalesce(octet_length(stored.target_text)::text || ':' || stored.target_text, '-')
    || stored.source_text), 'hex'), 1, 8), ''::bytea), ''::bytea)
FROM translation_units AS stored
WHERE stored.source_locale = %s
"""

# A load lists the stored keys once when the memory holds at most this many rows per row the
# load brings (so far, or in all when the document says): listing a stored row costs about a
# quarter of asking about a load's row.
STORED_ROWS_PER_LOAD_ROW = 4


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


async def split_by_stored_sources(
    conn: Any, batch: list[Any], source_locale: str
) -> tuple[list[Any], list[Any]]:
    """(the rows of ``batch`` that meet no stored row, the others), each in batch order."""
    sources, target_locales, targets = _db.batch_sources(batch)
    async with conn.cursor() as cur:
        await cur.execute(LOOKUPS_BY_INDEX)
        await cur.execute(_STORED_SOURCES, (sources, target_locales, targets, source_locale))
        row = await cur.fetchone()
    return _db.split_rows(batch, row[0] if row else [])


async def stored_source_keys(conn: Any, source_locale: str) -> bytes:
    """The keys of the stored rows of ``source_locale`` that this transaction can see."""
    async with conn.cursor() as cur:
        # The scan is the listing's alone: the lookups after it go by index again.
        await cur.execute("SET LOCAL enable_seqscan = on; SET LOCAL jit = off")
        await cur.execute(_STORED_SOURCE_KEYS, (source_locale,))
        row = await cur.fetchone()
        await cur.execute(LOOKUPS_BY_INDEX)
    return bytes(row[0]) if row else b""


class FreshRows:
    """The straight road of one load: whether the memory held rows of the load's source
    locale when it began, the identities the load has brought (and, into a memory in use, the
    keys of the stored rows once it has listed them), and whether the road is still open. A row
    that may meet a stored row (one whose key is stored, one that repeats an identity of an
    earlier batch) is merged. ``stored_rows`` is the planner's count of the memory's rows,
    ``total`` the number of units the document says it holds (None for a stream)."""

    __slots__ = (
        "_identities",
        "_open",
        "_source_locale",
        "_in_use",
        "_listed",
        "_stored_rows",
        "_total",
        "_seen",
    )

    def __init__(
        self, source_locale: str, in_use: bool, stored_rows: float = 0.0, total: int | None = None
    ) -> None:
        self._identities = _db.LoadIdentities()
        self._open = True
        self._source_locale = source_locale
        self._in_use = in_use
        self._listed = False
        self._stored_rows = stored_rows
        self._total = total or 0
        self._seen = 0

    async def copy_new_rows(self, conn: Any, batch: list[Any]) -> tuple[list[Any], int]:
        """Copies the rows of ``batch`` that can meet no stored row straight into the stored
        tables; returns the rows left to merge and the number copied. A copy that met a row
        another load stored meanwhile writes nothing and closes the road: that batch and the
        rest of the load are merged."""
        if not self._open:
            return batch, 0
        if self._in_use and not self._listed:
            self._seen += len(batch)
            if self._stored_rows <= STORED_ROWS_PER_LOAD_ROW * max(self._total, self._seen):
                # The load's earlier batches are among the keys: its transaction sees them.
                self._identities.hold_stored(await stored_source_keys(conn, self._source_locale))
                self._listed = True
        if self._in_use and not self._listed:
            new, repeated = await split_by_stored_sources(conn, batch, self._source_locale)
        else:
            new, repeated = self._identities.split(batch)
        if not new:
            return batch, 0
        if await copy_fresh_batch(conn, new):
            return repeated, len(new)
        self._open = False
        return batch, 0
