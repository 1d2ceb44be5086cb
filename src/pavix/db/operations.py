"""The translation memory handle and its operations: setup, placeholder reindex, reads and the
faces of the load (``pavix.db.loading``) and the match search (``pavix.db.matching_search``).
The handle's calls run through ``pavix.db.handle_calls``."""

from __future__ import annotations

import asyncio
import collections
from collections.abc import Coroutine, Iterable
from typing import TYPE_CHECKING, Any, Protocol, TypeAlias, TypeVar

import psycopg
from psycopg.types.string import TextLoader
from psycopg_pool import AsyncConnectionPool

from pavix import _operations
from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import (
    BaseStructure,
    Data,
    StreamingStructure,
    Tags,
)
from pavix.db import (
    loading,
    owner_process,
    queries,
    schema,
    schema_repair,
)
from pavix.db._arguments import (
    memory_checkers,
    warn_without_source_locale,
)
from pavix.db.borrowing import (
    borrowed,
    give_back,
    lend,
    reading,
    server_fault,
)
from pavix.db.call_gate import gate_of
from pavix.db.driver_records import driver_records_kept
from pavix.db.handle_calls import (
    CLOSINGS,
    HOME_LOOPS,
    awaited,
    close_ended,
    close_once_calls_end,
    close_pools_of_a_closed_loop,
    home_loop,
    pools_bound_to_another_loop,
    quietly,
    refuse_inside_a_running_loop,
    sync_loop,
)
from pavix.db.handle_calls import run_blocking as _run_blocking
from pavix.db.handle_calls import served as _served
from pavix.db.matching import PLACEHOLDER_INDEX_VERSION, TagSignature
from pavix.db.matching_search import MatchSearch
from pavix.db.models import LoadStats, MatchInput, UnitWithChildren
from pavix.db.search_stages import _MatchCandidateRow  # noqa: F401 - its records' home
from pavix.db.serialization import _deserialize_units, deserialize_unit
from pavix.pavixcore import db as _db
from pavix.types.match import MatchResult

if TYPE_CHECKING:
    from pavix.db.pool_pair import WriterReaderPool

__all__ = ["Connection", "Structure", "TranslationMemory", "TranslationMemoryStream"]

Structure: TypeAlias = BaseStructure | StreamingStructure
Connection: TypeAlias = psycopg.AsyncConnection[tuple[Any, ...]]

_T = TypeVar("_T")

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

# Held by every transaction that creates or migrates the schema, until it ends: setups run
# from several processes at once take their turns, and each finds what the one before made.
_SCHEMA_LOCK = (
    "SELECT pg_advisory_xact_lock(hashtextextended('pavix translation memory schema', 0))"
)

_VERSION_UPSERT = (
    "INSERT INTO _pavix_meta (key, value) VALUES ('schema_version', %s)"
    " ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value"
)

_DEFAULT_REINDEX_BATCH_BYTES = 16 * 1024 * 1024
# The placeholder engine's own default input limit: a longer source has no match key.
_MAX_REINDEX_SOURCE_BYTES = 64 * 1024 * 1024
_DEFAULT_LOAD_BATCH_BYTES = loading.DEFAULT_LOAD_BATCH_BYTES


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


def _raw_json_cursor(connection: Any) -> Any:
    """A cursor whose JSON columns come as their text: the reader's native call decodes them
    with the rest of each row."""
    cursor = connection.cursor()
    cursor.adapters.register_loader("jsonb", TextLoader)
    return cursor


def _target_language(locale: str) -> str:
    return locale.replace("_", "-").split("-", 1)[0].lower()


class TranslationMemory:
    """A connected translation memory: owns its pools from connect until close, and holds its
    match search."""

    __slots__ = ("_pools", "_pipeline", "_partitioned", "_search")

    def __init__(self, pools: WriterReaderPool, pipeline: bool) -> None:
        self._pools = pools
        self._pipeline = pipeline
        self._partitioned = True
        self._search = MatchSearch(pools, pipeline)
        owner_process.note_maker(pools)

    async def __aenter__(self) -> TranslationMemory:
        return self

    async def __aexit__(self, exc_type: Any, exc: Any, traceback: Any) -> None:
        await self.close()

    async def close(self) -> None:
        if owner_process.foreign(self._pools):
            return  # the connections are another process's: nothing here is this one's to close
        if sync_loop(self._pools) is not None:
            # A handle of connect_sync closes where its pools live, from a thread of its own.
            await asyncio.to_thread(self.close_sync)
            return
        logger.info("Closing database connection pools")
        with driver_records_kept():
            # New calls are refused from here on; those in flight end first.
            gate = gate_of(self._pools)
            if gate is None:
                await self._pools.close()
                return
            # A close cancelled while it waits still closes the pools once the calls end.
            closing = asyncio.ensure_future(close_once_calls_end(gate, self._pools))
            CLOSINGS.add(closing)
            closing.add_done_callback(close_ended)
            await asyncio.shield(closing)

    def close_sync(self) -> None:
        refuse_inside_a_running_loop()
        if owner_process.foreign(self._pools):
            return  # as close: the connections and the loop thread are another process's
        loop_thread = sync_loop(self._pools)
        if loop_thread is None:
            self._close_on_home_loop()
            return
        logger.info("Closing database connection pools")
        # The first close begins it on the handle's loop: the calls other threads have in
        # flight end first, later ones are refused, and the loop ends once the pools are
        # closed. Every close waits for that end; the one that began it says its failure. The
        # loop stays the handle's, stopped, so that every later call is refused at once.
        began = loop_thread.finish()
        failure = loop_thread.join()
        if began and failure is not None:
            raise failure

    def _close_on_home_loop(self) -> None:
        """Closes pools opened by connect on the loop they belong to: that loop while it is
        open (running on another thread, or idle), a private one once it has been closed."""
        home = home_loop(self._pools)
        if home is None:
            if pools_bound_to_another_loop(self._pools):
                raise make_error(ErrorCode.close_sync_cannot_close_pools_opened)
            asyncio.run(self.close())
        elif home.is_closed():
            logger.info("Closing database connection pools")
            asyncio.run(close_pools_of_a_closed_loop(self._pools))
        elif home.is_running():
            asyncio.run_coroutine_threadsafe(awaited(self.close()), home).result()
        else:
            home.run_until_complete(self.close())
        HOME_LOOPS.pop(self._pools, None)

    async def _setup(self, partitioned: bool) -> None:
        logger.info("Setting up database schema (partitioned=%s)", partitioned)
        pool_name = self._pools.writer.name
        # The one call that makes the memory: a database without one is what it expects.
        async with borrowed(self._pools.writer, needs_memory=False) as conn, conn.cursor() as cur:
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
                self._partitioned = partitioned
            else:
                version = await schema_repair.readable_version(cur, row[0], pool_name)
                if version > schema.CURRENT_VERSION:
                    raise make_error(ErrorCode.database_schema_newer_than_this_pavix)
                await cur.execute("SELECT value FROM _pavix_meta WHERE key = 'partitioned'")
                layout = await cur.fetchone()
                stored_partitioned = layout is None or str(layout[0]) == "true"
                if stored_partitioned != partitioned:
                    raise make_error(ErrorCode.translation_units_already_exists_with_different)
                self._partitioned = stored_partitioned
                start = await schema_repair.version_to_migrate_from(
                    cur, version, stored_partitioned
                )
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
                await schema_repair.refuse_missing_columns(
                    cur, pool_name, tuple(schema.TABLE_COLUMNS)
                )
        # Part of this call: a close that has begun meanwhile waits for it.
        await self._reindex_placeholders(
            batch_size=1000, max_batch_bytes=_DEFAULT_REINDEX_BATCH_BYTES
        )
        async with borrowed(self._pools.writer) as conn, conn.cursor() as cur:
            await cur.execute(_SCHEMA_LOCK)
            await cur.execute(schema.CREATE_PLACEHOLDER_INDEXES)
        logger.info("Database schema ready (version %d)", schema.CURRENT_VERSION)

    async def _reindex_placeholders(self, batch_size: int, max_batch_bytes: int) -> int:
        updated = 0
        exhausted = False
        while not exhausted:
            async with (
                borrowed(self._pools.writer) as conn,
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

    async def _children_for_units(
        self, units: list[Any], include_tags: bool, connection: Connection | None = None
    ) -> list[UnitWithChildren]:
        if not units:
            return []
        if connection is not None:
            return await self._children_for_units_on_connection(units, include_tags, connection)
        return await reading(
            self._pools.reader,
            lambda acquired: self._children_for_units_on_connection(units, include_tags, acquired),
        )

    async def _children_for_units_on_connection(
        self, units: list[Any], include_tags: bool, connection: Connection
    ) -> list[UnitWithChildren]:
        # The ids as one array literal, made natively, so no id is adapted one by one.
        ids = _db.unit_id_array(units)
        fetches = [queries.FETCH_COMMENTS_FOR_UNITS_QUERY]
        if include_tags:
            fetches[:0] = [queries.FETCH_TAGS_FOR_UNITS_QUERY, queries.FETCH_PARTS_FOR_UNITS_QUERY]
        results: list[list[tuple[Any, ...]]] = []
        if self._pipeline:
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
        return _db.units_with_children(
            units, fetched["tags"], fetched["parts"], fetched["comments"]
        )

    async def _fetch_unit_rows(self, statement: str, params: tuple[Any, ...]) -> list[Any]:
        async def fetch(conn: Connection) -> list[Any]:
            async with _raw_json_cursor(conn) as cur:
                await cur.execute(statement, params)
                return _db.unit_fetch_rows(await cur.fetchall())

        return await reading(self._pools.reader, fetch)

    async def _unit(
        self, unit_key: str, source_locale: str, target_locale: str, include_tags: bool
    ) -> Data:
        rows = await self._fetch_unit_rows(
            queries.FETCH_UNIT_BY_KEY_QUERY,
            (unit_key, source_locale, source_locale, target_locale, target_locale),
        )
        if not rows:
            raise KeyError(unit_key)
        children = await self._children_for_units(rows[:1], include_tags)
        return deserialize_unit(children[0])[1]

    async def _to_document(
        self, source_locale: str, target_locale: str, include_tags: bool
    ) -> BaseStructure:
        if not source_locale:
            warn_without_source_locale("to_document")
        rows = await self._fetch_unit_rows(
            queries.FETCH_UNITS_QUERY, (source_locale, target_locale)
        )
        data: dict[str, Data] = {}
        # Rows of one key come oldest first: the newest translation is the one kept.
        for item in _deserialize_units(await self._children_for_units(rows, include_tags)):
            if isinstance(item, BaseException):
                raise item
            data[item[0]] = item[1]
        return BaseStructure(
            source_locale=source_locale, target_locale=target_locale or None, data=data
        )

    async def _to_multilingual_document(
        self, source_locale: str, target_locales: tuple[str, ...], include_tags: bool
    ) -> BaseStructure:
        if not source_locale:
            warn_without_source_locale("to_multilingual_document")
        if target_locales:
            statement = queries.FETCH_UNITS_BY_SOURCE_TARGETS_QUERY
            params: tuple[Any, ...] = (source_locale, list(target_locales))
        else:
            statement, params = queries.FETCH_UNITS_BY_SOURCE_QUERY, (source_locale,)
        rows = await self._fetch_unit_rows(statement, params)
        # Rows grouped into units, keyed and rebuilt with their targets: one native call.
        data, locales = _db.multilingual_units(await self._children_for_units(rows, include_tags))
        return BaseStructure(
            source_locale=source_locale,
            target_locale=None,
            data=data,
            target_locales=tuple(locales),
            target_languages=tuple(_target_language(locale) for locale in locales),
        )

    def _load(
        self,
        document: Structure,
        batch_size: int,
        max_batch_bytes: int,
        project: str,
        domain: str,
        progress: bool,
    ) -> Coroutine[Any, Any, LoadStats]:
        # The load's own room does the work; no frame of the handle's stays in its way.
        return loading.MemoryLoad(
            self._pools,
            self._partitioned,
            document,
            batch_size=batch_size,
            max_batch_bytes=max_batch_bytes,
            project=project,
            domain=domain,
            progress=progress,
        ).run()

    # Each operation checks its arguments once, by its row, and starts its entry with them by
    # name.
    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # made.memory_methods(
    #     (*_operations.MEMORY_WRITES, *_operations.MEMORY_READS),
    #     [
    #         "({checked},) = _checks.{name}({named})",
    #         "return _served(self, self.{entry}({named}))",
    #     ],
    #     blocking_twins=True,
    # )
    def setup(self, partitioned: bool = True) -> Coroutine[Any, Any, None]:
        (partitioned,) = _checks.setup(partitioned=partitioned)
        return _served(self, self._setup(partitioned=partitioned))

    def setup_sync(self, partitioned: bool = True) -> None:
        return _run_blocking(self, lambda: self.setup(partitioned))

    def reindex_placeholders(
        self, *, batch_size: int = 1000, max_batch_bytes: int = _DEFAULT_REINDEX_BATCH_BYTES
    ) -> Coroutine[Any, Any, int]:
        (
            batch_size,
            max_batch_bytes,
        ) = _checks.reindex_placeholders(batch_size=batch_size, max_batch_bytes=max_batch_bytes)
        return _served(
            self, self._reindex_placeholders(batch_size=batch_size, max_batch_bytes=max_batch_bytes)
        )

    def reindex_placeholders_sync(
        self, *, batch_size: int = 1000, max_batch_bytes: int = _DEFAULT_REINDEX_BATCH_BYTES
    ) -> int:
        return _run_blocking(
            self,
            lambda: self.reindex_placeholders(
                batch_size=batch_size, max_batch_bytes=max_batch_bytes
            ),
        )

    def load(
        self,
        document: Structure,
        *,
        batch_size: int = 5000,
        max_batch_bytes: int = _DEFAULT_LOAD_BATCH_BYTES,
        project: str = "",
        domain: str = "",
        progress: bool = True,
    ) -> Coroutine[Any, Any, LoadStats]:
        (
            document,
            batch_size,
            max_batch_bytes,
            project,
            domain,
            progress,
        ) = _checks.load(
            document=document,
            batch_size=batch_size,
            max_batch_bytes=max_batch_bytes,
            project=project,
            domain=domain,
            progress=progress,
        )
        return _served(
            self,
            self._load(
                document=document,
                batch_size=batch_size,
                max_batch_bytes=max_batch_bytes,
                project=project,
                domain=domain,
                progress=progress,
            ),
        )

    def load_sync(
        self,
        document: Structure,
        *,
        batch_size: int = 5000,
        max_batch_bytes: int = _DEFAULT_LOAD_BATCH_BYTES,
        project: str = "",
        domain: str = "",
        progress: bool = True,
    ) -> LoadStats:
        return _run_blocking(
            self,
            lambda: self.load(
                document,
                batch_size=batch_size,
                max_batch_bytes=max_batch_bytes,
                project=project,
                domain=domain,
                progress=progress,
            ),
        )

    def unit(
        self,
        unit_key: str,
        *,
        source_locale: str = "",
        target_locale: str = "",
        include_tags: bool = True,
    ) -> Coroutine[Any, Any, Data]:
        (
            unit_key,
            source_locale,
            target_locale,
            include_tags,
        ) = _checks.unit(
            unit_key=unit_key,
            source_locale=source_locale,
            target_locale=target_locale,
            include_tags=include_tags,
        )
        return _served(
            self,
            self._unit(
                unit_key=unit_key,
                source_locale=source_locale,
                target_locale=target_locale,
                include_tags=include_tags,
            ),
        )

    def unit_sync(
        self,
        unit_key: str,
        *,
        source_locale: str = "",
        target_locale: str = "",
        include_tags: bool = True,
    ) -> Data:
        return _run_blocking(
            self,
            lambda: self.unit(
                unit_key,
                source_locale=source_locale,
                target_locale=target_locale,
                include_tags=include_tags,
            ),
        )

    def to_document(
        self, *, source_locale: str, target_locale: str, include_tags: bool = True
    ) -> Coroutine[Any, Any, BaseStructure]:
        (
            source_locale,
            target_locale,
            include_tags,
        ) = _checks.to_document(
            source_locale=source_locale, target_locale=target_locale, include_tags=include_tags
        )
        return _served(
            self,
            self._to_document(
                source_locale=source_locale, target_locale=target_locale, include_tags=include_tags
            ),
        )

    def to_document_sync(
        self, *, source_locale: str, target_locale: str, include_tags: bool = True
    ) -> BaseStructure:
        return _run_blocking(
            self,
            lambda: self.to_document(
                source_locale=source_locale, target_locale=target_locale, include_tags=include_tags
            ),
        )

    def to_multilingual_document(
        self, *, source_locale: str, target_locales: Any = (), include_tags: bool = True
    ) -> Coroutine[Any, Any, BaseStructure]:
        (
            source_locale,
            target_locales,
            include_tags,
        ) = _checks.to_multilingual_document(
            source_locale=source_locale, target_locales=target_locales, include_tags=include_tags
        )
        return _served(
            self,
            self._to_multilingual_document(
                source_locale=source_locale,
                target_locales=target_locales,
                include_tags=include_tags,
            ),
        )

    def to_multilingual_document_sync(
        self, *, source_locale: str, target_locales: Any = (), include_tags: bool = True
    ) -> BaseStructure:
        return _run_blocking(
            self,
            lambda: self.to_multilingual_document(
                source_locale=source_locale,
                target_locales=target_locales,
                include_tags=include_tags,
            ),
        )

    # End of the functions made from the rows.

    def _match_query(self, **arguments: Any) -> Coroutine[Any, Any, list[MatchResult]]:
        return self._search.query(**arguments)

    def _match_batch(
        self, inputs: Iterable[MatchInput], limit: int, threshold: float, progress: bool
    ) -> Coroutine[Any, Any, list[list[MatchResult]]]:
        return self._search.batch(inputs, limit, threshold, progress)

    # The match searches hand their checked arguments to the handle's search.
    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # made.memory_methods(
    #     _operations.MEMORY_MATCHES,
    #     [
    #         "({checked},) = _checks.{name}({named})",
    #         "return _served(self, self.{entry}({named}))",
    #     ],
    #     blocking_twins=True,
    # )
    def match(
        self,
        *,
        source: str,
        source_locale: str,
        target_locale: str,
        previous_source: str = "",
        next_source: str = "",
        limit: int = 5,
        threshold: float = 0.5,
        source_tags: Tags | None = None,
        tag_signature: TagSignature | None = None,
        require_tags: bool = False,
        placeholder_syntaxes: Iterable[str] | None = None,
    ) -> Coroutine[Any, Any, list[MatchResult]]:
        """The best stored matches of one source text, applicable ones first."""
        (
            source,
            source_locale,
            target_locale,
            previous_source,
            next_source,
            limit,
            threshold,
            source_tags,
            tag_signature,
            require_tags,
            placeholder_syntaxes,
        ) = _checks.match(
            source=source,
            source_locale=source_locale,
            target_locale=target_locale,
            previous_source=previous_source,
            next_source=next_source,
            limit=limit,
            threshold=threshold,
            source_tags=source_tags,
            tag_signature=tag_signature,
            require_tags=require_tags,
            placeholder_syntaxes=placeholder_syntaxes,
        )
        return _served(
            self,
            self._match_query(
                source=source,
                source_locale=source_locale,
                target_locale=target_locale,
                previous_source=previous_source,
                next_source=next_source,
                limit=limit,
                threshold=threshold,
                source_tags=source_tags,
                tag_signature=tag_signature,
                require_tags=require_tags,
                placeholder_syntaxes=placeholder_syntaxes,
            ),
        )

    def match_sync(
        self,
        *,
        source: str,
        source_locale: str,
        target_locale: str,
        previous_source: str = "",
        next_source: str = "",
        limit: int = 5,
        threshold: float = 0.5,
        source_tags: Tags | None = None,
        tag_signature: TagSignature | None = None,
        require_tags: bool = False,
        placeholder_syntaxes: Iterable[str] | None = None,
    ) -> list[MatchResult]:
        """Blocking twin of `match`."""
        return _run_blocking(
            self,
            lambda: self.match(
                source=source,
                source_locale=source_locale,
                target_locale=target_locale,
                previous_source=previous_source,
                next_source=next_source,
                limit=limit,
                threshold=threshold,
                source_tags=source_tags,
                tag_signature=tag_signature,
                require_tags=require_tags,
                placeholder_syntaxes=placeholder_syntaxes,
            ),
        )

    def match_batch(
        self,
        inputs: Iterable[MatchInput],
        *,
        limit: int = 5,
        threshold: float = 0.5,
        progress: bool = True,
    ) -> Coroutine[Any, Any, list[list[MatchResult]]]:
        """The results of every input, in input order; in pipeline mode on one connection."""
        (
            inputs,
            limit,
            threshold,
            progress,
        ) = _checks.match_batch(inputs=inputs, limit=limit, threshold=threshold, progress=progress)
        return _served(
            self,
            self._match_batch(inputs=inputs, limit=limit, threshold=threshold, progress=progress),
        )

    def match_batch_sync(
        self,
        inputs: Iterable[MatchInput],
        *,
        limit: int = 5,
        threshold: float = 0.5,
        progress: bool = True,
    ) -> list[list[MatchResult]]:
        """Blocking twin of `match_batch`."""
        return _run_blocking(
            self,
            lambda: self.match_batch(inputs, limit=limit, threshold=threshold, progress=progress),
        )

    # End of the functions made from the rows.

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # made.memory_methods(
    #     (_operations.MEMORY_STREAM,),
    #     [
    #         "({checked},) = _checks.{name}({named})",
    #         "return {entry}(self, {named})",
    #     ],
    #     blocking_twins=False,
    # )
    def stream(
        self,
        *,
        source_locale: str,
        target_locale: str,
        include_tags: bool = True,
        batch_size: int = 1000,
    ) -> TranslationMemoryStream:
        (
            source_locale,
            target_locale,
            include_tags,
            batch_size,
        ) = _checks.stream(
            source_locale=source_locale,
            target_locale=target_locale,
            include_tags=include_tags,
            batch_size=batch_size,
        )
        return TranslationMemoryStream(
            self,
            source_locale=source_locale,
            target_locale=target_locale,
            include_tags=include_tags,
            batch_size=batch_size,
        )

    # End of the functions made from the rows.


# The checkers of the handle's operations, each an awaitable form and its blocking twin made
# from one row.
_checks = memory_checkers(
    (
        *_operations.MEMORY_WRITES,
        *_operations.MEMORY_READS,
        *_operations.MEMORY_MATCHES,
        _operations.MEMORY_STREAM,
    )
)


class _AsyncContext(Protocol):
    async def __aenter__(self) -> Any: ...

    async def __aexit__(self, exc_type: Any, exc_value: Any, traceback: Any) -> Any: ...


class _UnitCursor(Protocol):
    async def execute(self, query: Any, params: Any = None) -> Any: ...

    def __aiter__(self) -> Any: ...

    async def __anext__(self) -> Any: ...


class _UnitConnection(Protocol):
    def cursor(self, *, name: str, row_factory: Any) -> _AsyncContext: ...


class _Failed:
    """A unit of a batch that could not be rebuilt: its error, raised in its turn."""

    __slots__ = ("error",)

    def __init__(self, error: BaseException) -> None:
        self.error = error


class TranslationMemoryStream:
    """The units of one locale pair, handed out in batches read through a server-side cursor
    on one connection of the reader pool, kept from the first step until aclose."""

    __slots__ = (
        "_memory",
        "_source_locale",
        "_target_locale",
        "_include_tags",
        "_batch_size",
        "_connection",
        "_cursor",
        "_pending",
        "_closed",
        "_home",
    )

    def __init__(
        self,
        memory: TranslationMemory,
        *,
        source_locale: str,
        target_locale: str,
        include_tags: bool,
        batch_size: int,
    ) -> None:
        # Made by ``TranslationMemory.stream`` only, whose row checks the arguments (a batch of
        # no rows would never reach the end).
        if not source_locale:
            warn_without_source_locale("stream")
        self._memory = memory
        self._source_locale = source_locale
        self._target_locale = target_locale
        self._include_tags = include_tags
        self._batch_size = batch_size
        self._connection: Any = None
        self._cursor: Any = None
        self._pending: collections.deque[Any] = collections.deque()
        self._closed = False
        self._home = sync_loop(memory._pools)

    def __aiter__(self) -> TranslationMemoryStream:
        return self

    async def __aenter__(self) -> TranslationMemoryStream:
        return self

    async def __aexit__(self, exc_type: Any, exc_value: Any, traceback: Any) -> None:
        await self.aclose()

    async def _initialize(self) -> None:
        if self._cursor is not None:
            return
        if self._connection is None:
            self._connection = await lend(self._memory._pools.reader)
        cursor = self._connection.cursor(name="pavix_stream")
        cursor.adapters.register_loader("jsonb", TextLoader)
        self._cursor = cursor
        await cursor.execute(queries.FETCH_UNITS_QUERY, (self._source_locale, self._target_locale))

    async def __anext__(self) -> tuple[str, Data]:
        # Before anything of the handle is read: its locks may be held by a thread of the
        # process that made it.
        owner_process.refuse_if_foreign(self._memory._pools)
        while True:
            if self._closed:
                raise StopAsyncIteration
            if self._connection is not None and self._handle_closed():
                # The units already read are not handed out: a loop that went on would take
                # the handle's close for the end of the memory.
                await quietly(self._close())
                raise make_error(ErrorCode.memory_handle_closed)
            if self._pending:
                item = self._pending.popleft()
                if isinstance(item, _Failed):
                    raise item.error
                return item
            # A batch is read where the handle's pools live (its own loop, for a handle of
            # connect_sync): a pool replaces a lost connection only on its own loop.
            if not await _served(self._memory, self._next_batch_or_fault()):
                raise StopAsyncIteration

    def _handle_closed(self) -> bool:
        """Whether the handle's close has begun since the stream began: its own loop closing,
        for a handle of connect_sync, its calls refused, or its reader pool closed. A stream
        not yet begun meets the refusal as its first step is served."""
        if self._home is not None:
            return self._home.closing
        pools = self._memory._pools
        gate = gate_of(pools)
        if gate is not None and gate.shut:
            return True
        reader = getattr(pools, "reader", None)
        return isinstance(reader, AsyncConnectionPool) and reader.closed

    async def _next_batch_or_fault(self) -> bool:
        try:
            return await self._next_batch()
        except BaseException as error:
            if self._connection is None:
                raise
            reader = self._memory._pools.reader
            fault = await server_fault(reader, self._connection, error)
            # The cursor and its transaction went with the failure: the stream ends.
            await self._close(failed=True)
            if fault is None:
                raise
            raise fault from error

    async def _next_batch(self) -> bool:
        """Reads the next batch into the pending units; False at the end of the stream."""
        await self._initialize()
        if self._cursor is None or self._connection is None:
            return False
        # One round trip for the whole batch, its rows made into records natively.
        batch = _db.unit_fetch_rows(await self._cursor.fetchmany(self._batch_size))
        if not batch:
            await self._close()
            return False
        children = await self._memory._children_for_units(
            batch, self._include_tags, self._connection
        )
        self._pending.clear()
        # A unit that cannot be rebuilt raises in its turn; the units after it still come.
        for item in _deserialize_units(children):
            self._pending.append(_Failed(item) if isinstance(item, BaseException) else item)
        return True

    async def aclose(self) -> None:
        if self._closed:
            return
        if owner_process.foreign(self._memory._pools):
            # Its connection is another process's: let go of it untouched.
            self._closed = True
            self._cursor = self._connection = None
            return
        # A handle closed since the stream began no longer serves calls: its connection goes
        # back here (to a closed pool, which closes it).
        if not self._handle_closed():
            try:
                await _served(self._memory, self._close())
                return
            except ValueError:
                # Refused (the close began meanwhile) unless the stream's own end raised.
                if self._closed or not self._handle_closed():
                    raise
        await quietly(self._close())

    async def _close(self, failed: bool = False) -> None:
        """Ends the stream: its cursor closed (unless a failure took it with the transaction),
        then its connection back in the pool, its transaction rolled back. A server lost just
        as the cursor closes is said as in a step."""
        if self._closed:
            return
        self._closed = True
        cursor, self._cursor = self._cursor, None
        conn, self._connection = self._connection, None
        if conn is None:
            return
        reader = self._memory._pools.reader
        failure: BaseException | None = None
        fault: BaseException | None = None
        try:
            if cursor is not None:
                await cursor.close()
        except BaseException as error:
            if not failed:
                failure, fault = error, await server_fault(reader, conn, error)
        await give_back(reader, conn)
        if fault is not None:
            raise fault from failure
        if failure is not None:
            raise failure
