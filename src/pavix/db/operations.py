"""The translation memory handle and its operations: setup, placeholder reindex, load.

Each unit is stored once, whatever clients do at once: the unique constraint
``uq_translation_units_dedup`` covers every row (an untranslated one through its unit key's
hash, the generated ``target_key_hash``), and every staged unit is merged by the one upsert on
it. Loads of one source locale take their turns: each load's transaction first takes the
locale's advisory lock (``_LOAD_LOCK``), which readers never take, so a load may wait for
another but never deadlocks with it; it waits on a connection of its own, never on one of the
pool (``pavix.db.load_turn``). Each batch is sorted by stored identity before it is
written (``in_identity_order``) and the merge writes in copy order, so a load and another
writer lock rows alike; a load the server rolls back in a deadlock or serialization failure
runs again, up to ``_LOAD_CONFLICT_RETRIES`` times, when its document can be read again. Rows
that can meet no stored row skip the merge (``pavix.db.fresh_rows``).

A load takes its batches from the document's walk (``RowSetWalk.take_batch``) as native row
sets (``RowSetBatch``): each unit is read into its records and made into row sets in C++,
judged and measured against the byte budget there, and the de-duplication, the identity
order, the splits and the COPY text (``cpp/core/engine/db/row_set_copy.*``) work on them
without an interpreter object per unit, row or child row. The same calls still take lists of
the walk's ``SerializedUnit`` records, which ``iter_serialized_units`` hands out one by one."""

from __future__ import annotations

import asyncio
import atexit
import collections
import itertools
import json
import time
import weakref
from collections.abc import (
    Awaitable,
    Callable,
    Coroutine,
    Iterator,
)
from typing import TYPE_CHECKING, Any, Protocol, TypeAlias, TypeVar

import psycopg
from psycopg.types.string import TextLoader
from psycopg_pool import AsyncConnectionPool
from tqdm import tqdm

from pavix import _operations
from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import (
    BaseStructure,
    Data,
    StreamingStructure,
)
from pavix.db import (
    bulk_indexes,
    caller_desk,
    fresh_rows,
    load_turn,
    owner_process,
    partitions,
    projection_record,
    queries,
    schema,
)
from pavix.db._arguments import (
    MAX_LOCALE_BYTES,
    memory_checkers,
    warn_without_source_locale,
)
from pavix.db._batches_ahead import BatchesAhead
from pavix.db.borrowing import (
    CONFLICTS,
    borrowed,
    give_back,
    lend,
    reading,
    server_fault,
    server_words,
)
from pavix.db.call_gate import gate_of
from pavix.db.driver_records import driver_records_kept
from pavix.db.handed_items import HandedItems
from pavix.db.loop_thread import LoopThread, dispose
from pavix.db.matching import PLACEHOLDER_INDEX_VERSION

# The match search's names belong to this module's interface as well.
from pavix.db.matching_search import (  # noqa: F401
    _BoundedMatchResults,
    _candidate_match_limit,
    _match_page_size,
    _MatcherMixin,
    _required_match_value,
)
from pavix.db.models import LoadStats, SerializedUnit, UnitWithChildren
from pavix.db.search_stages import _MatchCandidateRow  # noqa: F401 - its records' home
from pavix.db.serialization import _deserialize_units, deserialize_unit, iter_serialized_units
from pavix.pavixcore import db as _db
from pavix.pavixcore import records as _records

if TYPE_CHECKING:
    from pavix.db.connection import WriterReaderPool

__all__ = ["Connection", "Structure", "TranslationMemory", "TranslationMemoryStream"]

Structure: TypeAlias = BaseStructure | StreamingStructure
Connection: TypeAlias = psycopg.AsyncConnection[tuple[Any, ...]]

_T = TypeVar("_T")

_COPY_UNITS = """
COPY tmp_pavix_units (
    load_id, id, unit_key, source_text, source_match_text, placeholder_signature,
    placeholder_index_version, target_text, source_locale, target_locale, status,
    previous_source, next_source, project, domain, usage_count, plural_variant, plural_count,
    plural_category, extensions
) FROM STDIN
"""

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

# Taken by a load's transaction before it reads or writes a row, held until it ends: loads of
# one source locale take their turns, each seeing what the one before stored, so loads of the
# same units in any order, of any number of batches, never wait for each other in a circle.
# Only loads take it: readers never wait for it. A handle's loads of one locale queue among
# themselves first; the one that finds it taken by another client's load waits for it on the
# handle's connection for such waits (pavix.db.load_turn), which holds it until the load has
# committed. The locale is the key, not the locale pair: a document's target locales are known
# only as its units are read.
_LOAD_LOCK = (
    "SELECT pg_advisory_xact_lock(hashtextextended('pavix translation memory load ' || %s, 0))"
)


def _load_lock(function: str) -> str:
    """``_LOAD_LOCK`` with the same lock asked for by another of the server's functions: without
    waiting (``pg_try_advisory_xact_lock``, true when taken), or for the session
    (``pg_advisory_lock``, held until the session ends)."""
    return _LOAD_LOCK.replace("pg_advisory_xact_lock(", function + "(", 1)


# How often a load that the server rolled back in a conflict with another client's transaction
# (a deadlock, a serialization failure) runs again before it gives up. Loads of one locale take
# their turns under _LOAD_LOCK; what remains is a conflict with a writer that is no load (a
# client writing the tables directly, a reindex).
_LOAD_CONFLICT_RETRIES = 4

_DEFAULT_REINDEX_BATCH_BYTES = 16 * 1024 * 1024
# The placeholder engine's own default input limit: a longer source has no match key.
_MAX_REINDEX_SOURCE_BYTES = 64 * 1024 * 1024
_DEFAULT_LOAD_BATCH_BYTES = 16 * 1024 * 1024

_COMPACT_JSON_ENCODER = json.JSONEncoder(ensure_ascii=False, separators=(",", ":"))

_COPY_TAGS = fresh_rows.child_copy("tmp_pavix_tags", "load_id", fresh_rows.TAG_COLUMNS)
_COPY_PARTS = fresh_rows.child_copy("tmp_pavix_parts", "load_id", fresh_rows.PART_COLUMNS)
_COPY_COMMENTS = fresh_rows.child_copy("tmp_pavix_comments", "load_id", fresh_rows.COMMENT_COLUMNS)


# The loop of each handle made by connect_sync, keyed by the handle's pool pair.
_SYNC_LOOPS: weakref.WeakKeyDictionary[Any, LoopThread] = weakref.WeakKeyDictionary()
# The event loop on which connect opened a handle's pools, keyed by the pool pair: the loop
# close_sync must close them on (a pool's tasks belong to the loop that opened it).
_HOME_LOOPS: weakref.WeakKeyDictionary[Any, weakref.ref[asyncio.AbstractEventLoop]] = (
    weakref.WeakKeyDictionary()
)


@atexit.register
def _close_unclosed_sync_handles() -> None:
    """Closes the pools of connect_sync handles still open at exit, whose pending pool tasks
    would otherwise be destroyed with their loop."""
    for pools, loop_thread in list(_SYNC_LOOPS.items()):
        if owner_process.foreign(pools):
            # A forked child's copy: its loop thread is the parent's, and runs nothing here.
            loop_thread.abandon()
            continue
        if loop_thread.stopped:  # closed by close_sync
            continue
        try:
            loop_thread.run(_quietly(pools.close()))
            loop_thread.stop()
        except Exception:
            pass


async def _awaited(awaitable: Awaitable[_T]) -> _T:
    return await awaitable


async def _quietly(awaitable: Awaitable[_T]) -> _T:
    """Awaits a step of the handle's own (a close, a stream's end) as part of a memory call:
    the driver's records of it stay inside pavix."""
    with driver_records_kept():
        return await awaitable


def _sync_loop(pools: Any) -> LoopThread | None:
    try:
        return _SYNC_LOOPS.get(pools)
    except TypeError:  # pools the caller made itself, which connect_sync never registers
        return None


def _pools_bound_to_another_loop(pools: Any) -> bool:
    """Whether a pool pair was opened on an event loop (the pools of connect are; a pool pair
    made by the caller may be anything)."""
    for pool in (getattr(pools, "writer", None), getattr(pools, "reader", None)):
        if isinstance(pool, AsyncConnectionPool) and not pool.closed:
            return True
    return False


def _home_loop(pools: Any) -> asyncio.AbstractEventLoop | None:
    try:
        home = _HOME_LOOPS.get(pools)
    except TypeError:  # pools the caller made itself
        return None
    return None if home is None else home()


async def _close_pools_of_a_closed_loop(pools: Any) -> None:
    """Closes pools whose loop has been closed (asyncio.run of connect has returned). Their
    scheduler and worker tasks were cancelled with that loop and can no longer be awaited;
    the pools forget them, and close their connections on the running loop instead."""
    gate = gate_of(pools)
    if gate is not None:
        await gate.close()
    for pool in {id(pools.writer): pools.writer, id(pools.reader): pools.reader}.values():
        if isinstance(pool, AsyncConnectionPool):
            pool._workers = []
            pool._sched_runner = None
    await pools.close()


# The closes of handles of connect under way, each kept until it ends: its caller may have
# stopped waiting for it (cancelled), and a task no one holds may be collected unfinished.
_CLOSINGS: set[asyncio.Future[None]] = set()


async def _close_once_calls_end(gate: Any, pools: Any) -> None:
    """Shuts the handle's door, waits for its calls in flight, then closes its pools; the
    pools close also when the wait is cancelled (the caller's loop ending)."""
    try:
        await gate.close()
    finally:
        await pools.close()


def _close_ended(closing: asyncio.Future[None]) -> None:
    _CLOSINGS.discard(closing)
    if not closing.cancelled():
        closing.exception()  # retrieved: the caller that stopped waiting sees nothing of it


def _refuse_inside_a_running_loop() -> None:
    """A blocking call made on a thread whose event loop is running would stall that loop."""
    try:
        asyncio.get_running_loop()
    except RuntimeError:
        return
    raise make_error(ErrorCode.blocking_translation_memory_call_cannot_run)


async def _served(memory: Any, awaitable: Awaitable[_T]) -> _T:
    """Runs an operation of the handle as one of its calls: refused at once once the handle
    is closing, else counted until it ends, so that the close waits for it. A handle made by
    connect_sync runs it on its own loop, where its pools live, when it is awaited on another
    event loop (its pools cannot serve that loop); that loop keeps the count. A handle used in
    a process that did not make it refuses the call before it touches anything."""
    if owner_process.foreign(memory._pools):
        dispose(awaitable)
        owner_process.refuse_if_foreign(memory._pools)
    with driver_records_kept():
        loop_thread = _sync_loop(memory._pools)
        if loop_thread is not None:
            if asyncio.get_running_loop() is loop_thread.loop:
                return await awaitable
            # The caller awaits here, running what the call hands back to it.
            with caller_desk.used_by(caller_desk.CallerDesk()) as desk:
                return await loop_thread.serve(awaitable, desk)
        gate = gate_of(memory._pools)
        if gate is None:
            return await awaitable
        try:
            gate.enter()
        except BaseException:
            dispose(awaitable)
            raise
        try:
            return await awaitable
        finally:
            gate.leave()


def _run_blocking(memory: TranslationMemory, operation: Callable[[], Awaitable[_T]]) -> _T:
    """Runs the awaitable ``operation`` makes to its end. Inside a running loop the call is
    refused before the awaitable exists, so no coroutine is left behind unawaited; so is a
    call in a process that did not make the handle."""
    owner_process.refuse_if_foreign(memory._pools)
    _refuse_inside_a_running_loop()
    # The caller blocks here, running what the call hands back to it.
    with caller_desk.used_by(caller_desk.CallerDesk()) as desk:
        awaitable = operation()
        loop_thread = _sync_loop(memory._pools)
        if loop_thread is not None:
            return loop_thread.run(awaitable, desk)
        return asyncio.run(_awaited(awaitable))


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


def _serialized_unit_bytes(item: SerializedUnit) -> int:
    """The bytes the unit's rows take in the bulk copy: per row its column count plus each
    value's UTF-8 length (integers by their decimal text, flags 1, absent values 2, JSON by
    its compact text)."""
    return _db.serialized_unit_bytes(item)


def _iter_load_batches(
    units: Any, *, batch_size: int, max_batch_bytes: int
) -> Iterator[list[SerializedUnit]]:
    """Consecutive batches of at most batch_size rows and max_batch_bytes bytes, each taken
    from the row sets and measured in one native call."""
    iterator = iter(units)
    carried = None
    while True:
        batch, carried = _db.take_load_batch(iterator, carried, batch_size, max_batch_bytes)
        if batch:
            yield batch
        if carried is None:
            return


def _walk_batches(walk: Any, *, batch_size: int, max_batch_bytes: int) -> Iterator[Any]:
    """The batches of a load taken from the document's row walk, each held natively (no
    interpreter object per unit or row) and judged before it is handed out."""
    while (batch := walk.take_batch(batch_size, max_batch_bytes)) is not None:
        yield batch


def _rebuilds_indexes(rows: int, memory_is_empty: bool) -> bool:
    """Whether a load of this many rows drops the indexes its merge never reads and builds
    them after its rows: only into an empty memory, whose readers can miss nothing."""
    return memory_is_empty and rows >= bulk_indexes.BULK_LOAD_ROWS


def _analyses(rows: int, stored_rows: float) -> bool:
    """Whether a load of this many rows ends by analysing what it wrote: a bulk load, or one
    that brings more rows than the memory held (its statistics would mislead the planner)."""
    return rows >= bulk_indexes.BULK_LOAD_ROWS or rows > stored_rows


def _deduplicate_batch(batch: Any) -> Any:
    """The first row of each stored identity in the batch, in batch order (one native call;
    a list of row records gives a list, a batch the walk took a batch of the same kind)."""
    return _db.deduplicate_batch(batch)


def _prepared_batch(batch: Any) -> tuple[int, Any]:
    """The count of a batch's rows and the batch made ready to write: the first row of each
    identity, in identity order. Runs on the load's worker while the batch before is written."""
    return len(batch), _in_identity_order(_deduplicate_batch(batch))


def _in_identity_order(batch: Any) -> Any:
    """The rows of a batch in the one order every load writes them in, by stored identity (one
    native call): two loads of the same units lock them alike and never wait in a circle."""
    return _db.in_identity_order(batch)


def _raw_json_cursor(connection: Any) -> Any:
    """A cursor whose JSON columns come as their text: the reader's native call decodes them
    with the rest of each row."""
    cursor = connection.cursor()
    cursor.adapters.register_loader("jsonb", TextLoader)
    return cursor


def _target_language(locale: str) -> str:
    return locale.replace("_", "-").split("-", 1)[0].lower()


# Merge statements of a flush, in order: the staged identities completed from the staged tags,
# the server's own de-duplication, then the merge (every unit, translated or not, through the
# one upsert on the stored identity).
_MERGE_STATEMENTS = (
    queries.STAGE_SOURCE_CODE_IDENTITY_QUERY,
    queries.DELETE_DUPLICATE_STAGED_UNITS_QUERY,
    queries.UPSERT_AND_MAP_UNITS_QUERY,
    queries.DELETE_MAPPED_TAGS_QUERY,
    queries.DELETE_MAPPED_PARTS_QUERY,
    queries.DELETE_MAPPED_COMMENTS_QUERY,
    queries.INSERT_TAGS_QUERY,
    queries.INSERT_PARTS_QUERY,
    queries.INSERT_COMMENTS_QUERY,
)


class TranslationMemory(_MatcherMixin):
    """A connected translation memory: owns its pools from connect until close."""

    __slots__ = ("_pools", "_pipeline", "_partitioned")

    def __init__(self, pools: WriterReaderPool, pipeline: bool) -> None:
        self._pools = pools
        self._pipeline = pipeline
        self._partitioned = True
        owner_process.note_maker(pools)

    async def __aenter__(self) -> TranslationMemory:
        return self

    async def __aexit__(self, exc_type: Any, exc: Any, traceback: Any) -> None:
        await self.close()

    async def close(self) -> None:
        if owner_process.foreign(self._pools):
            return  # the connections are another process's: nothing here is this one's to close
        loop_thread = _sync_loop(self._pools)
        if loop_thread is not None and asyncio.get_running_loop() is not loop_thread.loop:
            # A handle of connect_sync awaited on another loop closes where its pools live.
            await asyncio.to_thread(self.close_sync)
            return
        logger.info("Closing database connection pools")
        with driver_records_kept():
            # New calls are refused from here on; those in flight end first (a handle of
            # connect_sync has waited for its calls on its own loop before it comes here).
            gate = None if loop_thread is not None else gate_of(self._pools)
            if gate is None:
                await self._pools.close()
                return
            # A close cancelled while it waits still closes the pools once the calls end.
            closing = asyncio.ensure_future(_close_once_calls_end(gate, self._pools))
            _CLOSINGS.add(closing)
            closing.add_done_callback(_close_ended)
            await asyncio.shield(closing)

    def close_sync(self) -> None:
        _refuse_inside_a_running_loop()
        if owner_process.foreign(self._pools):
            return  # as close: the connections and the loop thread are another process's
        loop_thread = _sync_loop(self._pools)
        if loop_thread is None:
            self._close_on_home_loop()
            return
        if loop_thread.stopped:
            logger.info("Closing database connection pools")
            return
        # The calls other threads have in flight end first; later ones are refused. The loop
        # stays the handle's, stopped, so that every later call is refused at once.
        loop_thread.finish(self.close())

    def _close_on_home_loop(self) -> None:
        """Closes pools opened by connect on the loop they belong to: that loop while it is
        open (running on another thread, or idle), a private one once it has been closed."""
        home = _home_loop(self._pools)
        if home is None:
            if _pools_bound_to_another_loop(self._pools):
                raise make_error(ErrorCode.close_sync_cannot_close_pools_opened)
            asyncio.run(self.close())
        elif home.is_closed():
            logger.info("Closing database connection pools")
            asyncio.run(_close_pools_of_a_closed_loop(self._pools))
        elif home.is_running():
            asyncio.run_coroutine_threadsafe(_awaited(self.close()), home).result()
        else:
            home.run_until_complete(self.close())
        _HOME_LOOPS.pop(self._pools, None)

    async def _setup(self, partitioned: bool) -> None:
        logger.info("Setting up database schema (partitioned=%s)", partitioned)
        # The one call that makes the memory: a database without one is what it expects.
        async with borrowed(self._pools.writer, needs_memory=False) as conn, conn.cursor() as cur:
            await cur.execute(_SCHEMA_LOCK)
            logger.debug("Creating database extensions")
            await cur.execute(schema.CREATE_EXTENSIONS)
            logger.debug("Checking pavix schema metadata")
            await cur.execute(schema.CREATE_META_TABLE)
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
                version = int(str(row[0]))
                if version > schema.CURRENT_VERSION:
                    raise make_error(ErrorCode.database_schema_newer_than_this_pavix)
                await cur.execute("SELECT value FROM _pavix_meta WHERE key = 'partitioned'")
                layout = await cur.fetchone()
                stored_partitioned = layout is None or str(layout[0]) == "true"
                if stored_partitioned != partitioned:
                    raise make_error(ErrorCode.translation_units_already_exists_with_different)
                self._partitioned = stored_partitioned
                for target in range(version + 1, schema.CURRENT_VERSION + 1):
                    migration = schema.MIGRATIONS.get(target)
                    if migration is None:
                        raise make_error(ErrorCode.no_database_migration_available_version, target)
                    logger.info("Migrating pavix database schema to version %d", target)
                    await cur.execute(migration)
                    await cur.execute(
                        "INSERT INTO _pavix_meta (key, value) VALUES ('schema_version', %s)"
                        " ON CONFLICT (key) DO UPDATE SET value = EXCLUDED.value",
                        (str(target),),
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

    async def _ensure_partition(self, conn: Connection, source_locale: str) -> None:
        if not self._partitioned:
            return
        name = schema.partition_name_for_locale(source_locale)
        logger.debug("Ensuring partition %s for source_locale=%s", name, source_locale)
        await partitions.ensure_partition(conn, name, source_locale)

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

    async def _load(
        self,
        document: Structure,
        batch_size: int,
        max_batch_bytes: int,
        project: str,
        domain: str,
        progress: bool,
    ) -> LoadStats:
        # What the load stores of the document's own data, checked before anything is sent
        # (the project and domain are the row's): its locales, and an in-memory document's
        # targets keys. The units' own texts, and a stream's keys, are checked as each unit
        # is encoded, before any of it is sent.
        _records.expect_stored_text(
            document.source_locale, "document source_locale", MAX_LOCALE_BYTES
        )
        if document.target_locale is not None:
            _records.expect_stored_text(
                document.target_locale, "document target_locale", MAX_LOCALE_BYTES, "str | None"
            )
        for locale in document.target_locales or ():
            _records.expect_stored_text(
                locale, "document target_locales", MAX_LOCALE_BYTES, "tuple of str"
            )
        if type(document) is BaseStructure:
            _db.refuse_unstorable_target_keys(document.data)
        if not document.source_locale:
            warn_without_source_locale("load")
        start = time.perf_counter()
        source_locale = document.source_locale
        units_read = 0
        units_written = 0
        total = len(document.data) if isinstance(document, BaseStructure) else None
        target_locale = document.target_locale
        if not (isinstance(target_locale, str) and target_locale):
            target_locale = ",".join(document.target_locales)
        logger.info(
            "Loading data (source_locale=%s, target_locale=%s)", source_locale, target_locale
        )
        # A streamed document's items are the caller's, read by the caller and handed over.
        handed = None
        if isinstance(document, StreamingStructure):
            handed = HandedItems(document, caller_desk.current())
        walked = document if handed is None else handed.walked_document(document)
        # The walk of the document's rows; a load run again walks the document anew.
        walks = [iter_serialized_units(walked, project=project, domain=domain)]
        try:
            # The bar counts rows and advances once per batch.
            bar = tqdm(total=total, desc="Loading TM", unit="units", disable=not progress)
            try:
                # The handle's loads of one locale take their turns here first, holding no
                # connection while they wait.
                async with load_turn.turns_of(self._pools).of_locale(source_locale):
                    units_read, units_written = await self._load_in_its_turn(
                        document, walks, batch_size, max_batch_bytes, bar, handed, project, domain
                    )
            finally:
                bar.close()
        finally:
            try:
                walks[-1].close()
            finally:
                if handed is not None:
                    await handed.settle()
        stats = LoadStats(
            units_read=units_read,
            units_written=units_written,
            seconds=time.perf_counter() - start,
        )
        logger.info(
            "Loaded %d units (%d written) in %.2fs",
            stats.units_read,
            stats.units_written,
            stats.seconds,
        )
        return stats

    async def _load_in_its_turn(
        self,
        document: Structure,
        walks: list[Any],
        batch_size: int,
        max_batch_bytes: int,
        bar: Any,
        handed: HandedItems | None,
        project: str,
        domain: str,
    ) -> tuple[int, int]:
        """The load's transaction, in the locale's turn on the server: the counts of rows read
        and written. A load run again walks the document anew (the last of ``walks``)."""
        source_locale = document.source_locale
        total = len(document.data) if isinstance(document, BaseStructure) else None
        turns = load_turn.turns_of(self._pools)
        # The connection of the handle's own that holds the turn, once the load waited for it.
        turn = None
        try:
            while True:
                try:
                    async with borrowed(self._pools.writer) as conn:
                        # A new partition is made in a short transaction of its own, committed
                        # before the rows go in.
                        if turn is None:
                            async with conn.transaction():
                                await self._ensure_partition(conn, source_locale)
                        for attempt in itertools.count(1):
                            try:
                                async with conn.transaction():
                                    await self._take_load_turn(
                                        conn, source_locale, held=turn is not None
                                    )
                                    units_read, units_written = await self._load_rows(
                                        conn,
                                        walks[-1],
                                        source_locale,
                                        total,
                                        batch_size,
                                        max_batch_bytes,
                                        bar,
                                        handed,
                                    )
                                break
                            except CONFLICTS as error:
                                self._refuse_another_attempt(document, attempt, error)
                            # Rolled back whole: the document is read again from its first unit.
                            walks[-1].close()
                            walks.append(
                                iter_serialized_units(document, project=project, domain=domain)
                            )
                            bar.reset(total=total)
                    return units_read, units_written
                except load_turn.TurnTaken:
                    # Another client's load has the turn: this one waits outside the pool.
                    turn = await turns.wait_on_server(
                        self._pools.writer, _load_lock("pg_advisory_lock"), source_locale
                    )
        finally:
            if turn is not None:
                await turns.end_on_server(turn)

    async def _take_load_turn(self, conn: Connection, source_locale: str, held: bool) -> None:
        """Begins the load's transaction: at the read-committed level, whatever the
        connection's default, so that a load that waited for another sees what it stored, then
        in the locale's turn (``_LOAD_LOCK``), unless the load ``held`` it already on a
        connection of its own. Raises ``load_turn.TurnTaken`` when another load has it."""
        async with conn.cursor() as cur:
            await cur.execute("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")
            if held:
                return
            await cur.execute(_load_lock("pg_try_advisory_xact_lock"), (source_locale,))
            taken = await cur.fetchone()
        if taken is not None and taken[0] is False:
            raise load_turn.TurnTaken()

    def _refuse_another_attempt(
        self, document: Structure, attempt: int, error: BaseException
    ) -> None:
        """Raises the pavix error of a load the server rolled back in a conflict with another
        client's transaction, unless the load may run again: its document can be read again
        (a streamed one is read once) and it has run fewer than 1 + _LOAD_CONFLICT_RETRIES
        times. Logs the attempt that follows."""
        words = server_words(error)
        pool = self._pools.writer.name
        if not isinstance(document, BaseStructure):
            raise make_error(ErrorCode.memory_load_conflict_streamed, pool, words) from error
        if attempt > _LOAD_CONFLICT_RETRIES:
            raise make_error(
                ErrorCode.memory_load_conflict_retried, _LOAD_CONFLICT_RETRIES, pool, words
            ) from error
        logger.info(
            "The load met a conflict with another client's transaction (%s); it runs again"
            " (%d of %d)",
            words,
            attempt,
            _LOAD_CONFLICT_RETRIES,
        )

    async def _load_rows(
        self,
        conn: Connection,
        serialized_units: Any,
        source_locale: str,
        total: int | None,
        batch_size: int,
        max_batch_bytes: int,
        bar: Any,
        handed: HandedItems | None = None,
    ) -> tuple[int, int]:
        """The rows of a load, in the load's transaction: batches flushed and merged, then the
        indexes rebuilt (when they were dropped) and the statistics renewed; ``handed``, the
        items of a streamed document, read by the caller. Returns the counts of rows read and
        written."""
        units_read = 0
        units_written = 0
        recording = await projection_record.may_record_syntaxes(conn, source_locale)
        await self._create_temp_tables(conn)
        stored = await bulk_indexes.stored_rows(conn)
        empty = await bulk_indexes.memory_is_empty(conn)
        rebuilding = False
        bulk_possible = True
        # Rows of a locale the memory holds nothing of meet only the load's own rows; in a
        # memory in use, the load asks which sources are stored (fresh_rows).
        in_use = not await fresh_rows.holds_no_rows(conn, source_locale)
        fresh = fresh_rows.FreshRows(source_locale, in_use, stored, total)
        batches = _walk_batches(
            serialized_units, batch_size=batch_size, max_batch_bytes=max_batch_bytes
        )
        async with BatchesAhead(batches, _prepared_batch, handed) as ahead:
            async for read, deduped in ahead:
                units_read += read
                bar.update(read)
                if bulk_possible and _rebuilds_indexes(max(total or 0, units_read), empty):
                    bulk_possible = False
                    rebuilding = await bulk_indexes.drop_merge_unused_indexes(conn)
                    if rebuilding:
                        logger.debug("Bulk load: the indexes it does not read are built after it")
                logger.debug("Flushing batch of %d units", len(deduped))
                units_written += await self._flush_batch(conn, deduped, fresh)
        if rebuilding:
            await bulk_indexes.rebuild_merge_unused_indexes(conn)
        if recording:
            await projection_record.record_syntaxes(
                conn,
                source_locale,
                serialized_units.projected_syntaxes(),
            )
        if units_written and _analyses(units_read, stored):
            table = (
                schema.partition_name_for_locale(source_locale)
                if self._partitioned
                else "translation_units"
            )
            logger.debug("Analysing %s and its child tables after the load", table)
            await bulk_indexes.analyse_loaded_tables(conn, table)
        return units_read, units_written

    async def _flush_batch(self, conn: Connection, batch: Any, fresh: Any = None) -> int:
        """Writes a de-duplicated batch and returns the number of its units: the rows that
        ``fresh`` (the load's ``fresh_rows.FreshRows``, or None) finds can meet no stored row
        copied straight into the stored tables, the others staged and merged."""
        copied = 0
        if fresh is not None:
            batch, copied = await fresh.copy_new_rows(conn, batch)
            if not batch:
                return copied
        # The whole batch becomes COPY text in one native pass before anything is sent.
        units, tags, parts, comments = _db.encode_copy_batch(batch)
        async with conn.cursor() as cur:
            await cur.execute(
                "TRUNCATE tmp_pavix_units, tmp_pavix_tags, tmp_pavix_parts,"
                " tmp_pavix_comments, tmp_pavix_unit_map"
            )
            async with cur.copy(_COPY_UNITS) as copy:
                await copy.write(units)
            for rows, statement in (
                (tags, _COPY_TAGS),
                (parts, _COPY_PARTS),
                (comments, _COPY_COMMENTS),
            ):
                if rows:
                    async with cur.copy(statement) as copy:
                        await copy.write(rows)
            await cur.execute(fresh_rows.LOOKUPS_BY_INDEX)
            # The merge's statements wait for no answer of one another: sent together, they
            # cost one round trip.
            async with conn.pipeline():
                for statement in _MERGE_STATEMENTS:
                    await cur.execute(statement)
                await cur.execute(queries.COUNT_MAPPED_UNITS_QUERY)
                row = await cur.fetchone()
        return copied + (0 if row is None else int(str(row[0])))

    async def _create_temp_tables(self, conn: Connection) -> None:
        async with conn.cursor() as cur:
            await cur.execute(schema.CREATE_TEMP_UNITS)
            await cur.execute(schema.CREATE_TEMP_TAGS)
            await cur.execute(schema.CREATE_TEMP_PARTS)
            await cur.execute(schema.CREATE_TEMP_COMMENTS)
            await cur.execute(schema.CREATE_TEMP_UNIT_MAP)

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
    (*_operations.MEMORY_WRITES, *_operations.MEMORY_READS, _operations.MEMORY_STREAM)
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
        self._home = _sync_loop(memory._pools)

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
                await _quietly(self._close())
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
        await _quietly(self._close())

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
