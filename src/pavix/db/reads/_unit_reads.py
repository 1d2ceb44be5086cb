"""The reads of a handle that hand out units at once: one unit, one document of a locale
pair, one document of a source locale and its targets; and the fetch of the units' tags,
parts and comments that the stream shares."""

from __future__ import annotations

from collections.abc import Awaitable, Callable
from typing import TYPE_CHECKING, Any, TypeAlias

import psycopg
from psycopg.types.string import TextLoader

from pavix.data.structure import BaseStructure, Data
from pavix.db import queries
from pavix.db._arguments import warn_without_source_locale
from pavix.db.models import UnitWithChildren
from pavix.db.pools.borrowing import reading
from pavix.db.serialization import _deserialize_units, deserialize_unit
from pavix.pavixcore import db as _db

if TYPE_CHECKING:
    from psycopg_pool import AsyncConnectionPool

__all__ = [
    "children_for_units",
    "fetch_unit_rows",
    "to_document",
    "to_multilingual_document",
    "unit",
]

Connection: TypeAlias = psycopg.AsyncConnection[tuple[Any, ...]]
# The handle's own steps, which the reads below take so that each read of a handle takes one
# road to the server: its fetch of unit rows and its fetch of those units' children.
FetchRows: TypeAlias = Callable[[str, tuple[Any, ...]], Awaitable[list[Any]]]
FetchChildren: TypeAlias = Callable[[list[Any], bool], Awaitable[list[UnitWithChildren]]]


def _raw_json_cursor(connection: Any) -> Any:
    """A cursor whose JSON columns come as their text: the reader's native call decodes them
    with the rest of each row."""
    cursor = connection.cursor()
    cursor.adapters.register_loader("jsonb", TextLoader)
    return cursor


def _target_language(locale: str) -> str:
    return locale.replace("_", "-").split("-", 1)[0].lower()


async def children_for_units(
    units: list[Any], include_tags: bool, connection: Connection, pipeline: bool
) -> list[UnitWithChildren]:
    # The ids as one array literal, made natively, so no id is adapted one by one.
    ids = _db.unit_id_array(units)
    fetches = [queries.FETCH_COMMENTS_FOR_UNITS_QUERY]
    if include_tags:
        fetches[:0] = [queries.FETCH_TAGS_FOR_UNITS_QUERY, queries.FETCH_PARTS_FOR_UNITS_QUERY]
    results: list[list[tuple[Any, ...]]] = []
    if pipeline:
        # The statements go out together and their rows come back in one exchange.
        cursors = [_raw_json_cursor(connection) for _ in fetches]
        try:
            async with connection.pipeline():
                for cur, statement in zip(cursors, fetches, strict=True):
                    await cur.execute(statement, (ids,))
            results = [await cur.fetchall() for cur in cursors]
        finally:
            for cur in cursors:
                await cur.close()
    else:
        for statement in fetches:
            async with _raw_json_cursor(connection) as cur:
                await cur.execute(statement, (ids,))
                results.append(await cur.fetchall())
    tags, parts = (results[0], results[1]) if include_tags else ([], [])
    fetched = {"tags": tags, "parts": parts, "comments": results[-1]}
    # Records, decoded JSON and the grouping under each unit: one native call.
    return _db.units_with_children(units, fetched["tags"], fetched["parts"], fetched["comments"])


async def fetch_unit_rows(
    reader: AsyncConnectionPool, statement: str, params: tuple[Any, ...]
) -> list[Any]:
    async def fetch(conn: Connection) -> list[Any]:
        async with _raw_json_cursor(conn) as cur:
            await cur.execute(statement, params)
            return _db.unit_fetch_rows(await cur.fetchall())

    return await reading(reader, fetch)


async def unit(
    fetch_rows: FetchRows,
    fetch_children: FetchChildren,
    unit_key: str,
    source_locale: str,
    target_locale: str,
    include_tags: bool,
) -> Data:
    rows = await fetch_rows(
        queries.FETCH_UNIT_BY_KEY_QUERY,
        (unit_key, source_locale, source_locale, target_locale, target_locale),
    )
    if not rows:
        raise KeyError(unit_key)
    children = await fetch_children(rows[:1], include_tags)
    return deserialize_unit(children[0])[1]


async def to_document(
    fetch_rows: FetchRows,
    fetch_children: FetchChildren,
    source_locale: str,
    target_locale: str,
    include_tags: bool,
) -> BaseStructure:
    if not source_locale:
        warn_without_source_locale("to_document")
    rows = await fetch_rows(queries.FETCH_UNITS_QUERY, (source_locale, target_locale))
    data: dict[str, Data] = {}
    # Rows of one key come oldest first: the newest translation is the one kept.
    for item in _deserialize_units(await fetch_children(rows, include_tags)):
        if isinstance(item, BaseException):
            raise item
        data[item[0]] = item[1]
    return BaseStructure(
        source_locale=source_locale, target_locale=target_locale or None, data=data
    )


async def to_multilingual_document(
    fetch_rows: FetchRows,
    fetch_children: FetchChildren,
    source_locale: str,
    target_locales: tuple[str, ...],
    include_tags: bool,
) -> BaseStructure:
    if not source_locale:
        warn_without_source_locale("to_multilingual_document")
    if target_locales:
        statement = queries.FETCH_UNITS_BY_SOURCE_TARGETS_QUERY
        params: tuple[Any, ...] = (source_locale, list(target_locales))
    else:
        statement, params = queries.FETCH_UNITS_BY_SOURCE_QUERY, (source_locale,)
    rows = await fetch_rows(statement, params)
    # Rows grouped into units, keyed and rebuilt with their targets: one native call.
    data, locales = _db.multilingual_units(await fetch_children(rows, include_tags))
    return BaseStructure(
        source_locale=source_locale,
        target_locale=None,
        data=data,
        target_locales=tuple(locales),
        target_languages=tuple(_target_language(locale) for locale in locales),
    )
