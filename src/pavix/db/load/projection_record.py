"""The placeholder syntaxes the readers projected into a memory's sources, per source locale.

A reader turns the placeholders of a unit into numbered tokens with the syntaxes its caller
chose, and the memory stores the token form. A query must be projected with those syntaxes to
find its exact match, so each load records the syntaxes its units were projected with, and the
matcher projects queries with them. A memory filled before loads kept this record has none
for its locale, and its queries are projected with the readers' default detection.
"""

from __future__ import annotations

import json
from typing import Any

__all__ = [
    "RECORD_QUERY",
    "may_record_syntaxes",
    "record_key",
    "record_syntaxes",
    "recorded_in",
    "recorded_syntaxes",
]

# The record of a source locale, by its key (``record_key``); its rows read by ``recorded_in``.
RECORD_QUERY = "SELECT value FROM _pavix_meta WHERE key = %s"

_HAS_UNITS = "SELECT EXISTS (SELECT 1 FROM translation_units WHERE source_locale = %s)"

# The union with what concurrent loads recorded, whichever commits first.
_MERGE = """
INSERT INTO _pavix_meta (key, value) VALUES (%(key)s, %(value)s)
ON CONFLICT (key) DO UPDATE SET value = (
    SELECT coalesce(jsonb_agg(syntax ORDER BY syntax), '[]'::jsonb)::text
    FROM (
        SELECT jsonb_array_elements_text(_pavix_meta.value::jsonb)
        UNION
        SELECT jsonb_array_elements_text(EXCLUDED.value::jsonb)
    ) AS recorded(syntax)
)
"""


def record_key(source_locale: str) -> str:
    return "placeholder_syntaxes:" + source_locale


def recorded_in(rows: list[Any]) -> list[str] | None:
    """The syntaxes of the rows ``RECORD_QUERY`` gave, or None when nothing is recorded."""
    return None if not rows else [str(syntax) for syntax in json.loads(str(rows[0][0]))]


async def recorded_syntaxes(conn: Any, source_locale: str) -> list[str] | None:
    """The syntaxes recorded for the source locale, or None when nothing is recorded."""
    async with conn.cursor() as cur:
        await cur.execute(RECORD_QUERY, (record_key(source_locale),))
        return recorded_in(await cur.fetchall())


async def may_record_syntaxes(conn: Any, source_locale: str) -> bool:
    """Whether a load may record its syntaxes: not when the locale already holds units stored
    without a record, whose projection nobody knows (the default detection stays theirs)."""
    if await recorded_syntaxes(conn, source_locale) is not None:
        return True
    async with conn.cursor() as cur:
        await cur.execute(_HAS_UNITS, (source_locale,))
        row = await cur.fetchone()
    return row is None or not row[0]


async def record_syntaxes(conn: Any, source_locale: str, syntaxes: list[str]) -> None:
    async with conn.cursor() as cur:
        await cur.execute(
            _MERGE, {"key": record_key(source_locale), "value": json.dumps(sorted(syntaxes))}
        )
