"""The placeholder reindex: the match text and placeholder signature of every stored source
written before this package's placeholder index version, made again in batches bounded by a
byte budget, each batch in one transaction of the writer's pool."""

from __future__ import annotations

import asyncio
from typing import TYPE_CHECKING, Any

from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error
from pavix.db.pools.borrowing import borrowed
from pavix.db.search.matching import PLACEHOLDER_INDEX_VERSION
from pavix.pavixcore import db as _db

if TYPE_CHECKING:
    from psycopg_pool import AsyncConnectionPool

__all__ = ["DEFAULT_REINDEX_BATCH_BYTES", "reindex_placeholders"]

_FETCH_PLACEHOLDER_REINDEX_BATCH = """
SELECT id::text, source_locale, octet_length(source_text)
FROM translation_units
WHERE placeholder_index_version < 1
ORDER BY source_locale, id
LIMIT %s
FOR UPDATE
"""

_FETCH_PLACEHOLDER_REINDEX_SOURCES = """
SELECT target.id::text, target.source_locale, target.source_text
FROM unnest(%s::uuid[], %s::text[]) WITH ORDINALITY AS requested(id, source_locale, position)
JOIN translation_units AS target
    ON target.id = requested.id AND target.source_locale = requested.source_locale
ORDER BY requested.position
"""

_UPDATE_PLACEHOLDER_REINDEX_BATCH = """
UPDATE translation_units AS target SET
    source_match_text = incoming.source_match_text,
    placeholder_signature = incoming.placeholder_signature,
    placeholder_index_version = %s
FROM unnest(%s::uuid[], %s::text[], %s::text[], %s::text[])
    AS incoming(id, source_locale, source_match_text, placeholder_signature)
WHERE target.id = incoming.id AND target.source_locale = incoming.source_locale
"""

DEFAULT_REINDEX_BATCH_BYTES = 16 * 1024 * 1024
# The placeholder engine's own default input limit: a longer source has no match key.
_MAX_REINDEX_SOURCE_BYTES = 64 * 1024 * 1024


def _bounded_reindex_keys(
    rows: list[tuple[Any, ...]], max_batch_bytes: int
) -> tuple[list[str], list[str]]:
    """The prefix of the stale key rows whose sources fit the byte budget (at least one)."""
    ids: list[str] = []
    locales: list[str] = []
    total = 0
    for row in rows:
        row_id, locale = str(row[0]), str(row[1])
        length = row[2] if type(row[2]) is int else int(str(row[2]))
        if length > _MAX_REINDEX_SOURCE_BYTES:
            raise make_error(
                ErrorCode.translation_memory_source_bytes_placeholder_index,
                row_id,
                length,
                _MAX_REINDEX_SOURCE_BYTES,
            )
        if ids and total + length > max_batch_bytes:
            break
        ids.append(row_id)
        locales.append(locale)
        total += length
    return ids, locales


def _canonicalize_reindex_batch(
    rows: list[tuple[str, str, str]],
) -> tuple[list[str], list[str], list[str], list[str]]:
    """Match texts and signatures of one reindex batch, in row order (one native call)."""
    return _db.canonicalize_reindex_batch(rows)


async def reindex_placeholders(
    writer: AsyncConnectionPool, batch_size: int, max_batch_bytes: int
) -> int:
    updated = 0
    exhausted = False
    while not exhausted:
        async with (
            borrowed(writer) as conn,
            conn.transaction(),
            conn.cursor() as cur,
        ):
            await cur.execute(_FETCH_PLACEHOLDER_REINDEX_BATCH, (batch_size,))
            raw_keys = await cur.fetchall()
            if not raw_keys:
                exhausted = True
                continue
            ids, locales = _bounded_reindex_keys(raw_keys, max_batch_bytes)
            await cur.execute(_FETCH_PLACEHOLDER_REINDEX_SOURCES, (ids, locales))
            sources = [(str(a), str(b), str(c)) for a, b, c in await cur.fetchall()]
            if len(sources) != len(ids):
                raise make_error(ErrorCode.placeholder_reindex_source_rows_changed_while)
            ids, locales, match_texts, signatures = await asyncio.to_thread(
                _canonicalize_reindex_batch, sources
            )
            await cur.execute(
                _UPDATE_PLACEHOLDER_REINDEX_BATCH,
                (PLACEHOLDER_INDEX_VERSION, ids, locales, match_texts, signatures),
            )
            updated += len(sources)
    if updated > 0:
        logger.info("Reindexed %d translation-memory placeholder sources", updated)
    return updated
