"""A load of a document into the memory, from its locale checks to its last batch's merge.

Each unit is stored once, whatever clients do at once: the unique constraint
``uq_translation_units_dedup`` covers every row (an untranslated one through its unit key's
hash, the generated ``target_key_hash``), and every staged unit is merged by the one upsert on
it. Loads of one source locale take their turns: each load's transaction first takes the
locale's advisory lock (``_LOAD_LOCK``), which readers never take, so a load may wait for
another but never deadlocks with it; it waits on a connection of its own, never on one of the
pool (``pavix.db.load.load_turn``). Each batch is sorted by stored identity before it is
written (``in_identity_order``) and the merge writes in copy order, so a load and another
writer lock rows alike; a load the server rolls back in a deadlock or serialization failure
runs again, up to ``_LOAD_CONFLICT_RETRIES`` times, when its document can be read again. Rows
that can meet no stored row skip the merge (``pavix.db.load.fresh_rows``).

A load takes its batches from the document's walk (``RowSetWalk.take_batch``) as native row
sets (``RowSetBatch``): each unit is read into its records and made into row sets in C++,
judged and measured against the byte budget there, and the de-duplication, the identity
order, the splits and the COPY text (``cpp/core/engine/db/row_set_copy.*``) work on them
without an interpreter object per unit, row or child row. The same calls still take lists of
the walk's ``SerializedUnit`` records, which ``iter_serialized_units`` hands out one by one."""

from __future__ import annotations

import itertools
import time
from collections.abc import Iterator
from typing import Any, TypeAlias

from psycopg import sql
from tqdm import tqdm

from pavix._closing import close_iterator
from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.db import queries
from pavix.db._arguments import MAX_LOCALE_BYTES, warn_without_source_locale
from pavix.db.calls import caller_desk
from pavix.db.calls.loop_thread import Unrun
from pavix.db.load import bulk_indexes, fresh_rows, load_turn, partitions, projection_record
from pavix.db.load._batches_ahead import BatchesAhead
from pavix.db.load.handed_items import HandedItems
from pavix.db.models import LoadStats, SerializedUnit
from pavix.db.pools.borrowing import CONFLICTS, borrowed, server_words
from pavix.db.serialization import iter_serialized_units
from pavix.db.tables import schema
from pavix.pavixcore import db as _db
from pavix.pavixcore import records as _records

__all__ = ["DEFAULT_LOAD_BATCH_BYTES", "MemoryLoad", "ensure_partition"]

Structure: TypeAlias = BaseStructure | StreamingStructure

DEFAULT_LOAD_BATCH_BYTES = 16 * 1024 * 1024

_COPY_UNITS = """
COPY tmp_pavix_units (
    load_id, id, unit_key, source_text, source_match_text, placeholder_signature,
    placeholder_index_version, target_text, source_locale, target_locale, status,
    previous_source, next_source, project, domain, usage_count, plural_variant, plural_count,
    plural_category, extensions, target_maps_to_source
) FROM STDIN
"""
_COPY_TAGS = fresh_rows.child_copy("tmp_pavix_tags", "load_id", fresh_rows.TAG_COLUMNS)
_COPY_PARTS = fresh_rows.child_copy("tmp_pavix_parts", "load_id", fresh_rows.PART_COLUMNS)
_COPY_COMMENTS = fresh_rows.child_copy("tmp_pavix_comments", "load_id", fresh_rows.COMMENT_COLUMNS)

# Taken by a load's transaction before it reads or writes a row, held until it ends: loads of
# one source locale take their turns, each seeing what the one before stored, so loads of the
# same units in any order, of any number of batches, never wait for each other in a circle.
# Only loads take it: readers never wait for it. A handle's loads of one locale queue among
# themselves first; the one that finds it taken by another client's load waits for it on the
# handle's connection for such waits (pavix.db.load.load_turn), which holds it until the load has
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


def _check_locales(document: Structure) -> None:
    """What the load stores of the document's own data, checked before anything is sent (the
    project and domain are the row's): its locales, and an in-memory document's targets keys.
    The units' own texts, and a stream's keys, are checked as each unit is encoded, before any
    of it is sent."""
    _records.expect_stored_text(document.source_locale, "document source_locale", MAX_LOCALE_BYTES)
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


async def ensure_partition(conn: Any, source_locale: str, partitioned: bool) -> None:
    """Makes the source locale's partition of a partitioned memory, when it has none."""
    if not partitioned:
        return
    name = schema.partition_name_for_locale(source_locale)
    logger.debug("Ensuring partition %s for source_locale=%s", name, source_locale)
    await partitions.ensure_partition(conn, name, source_locale)


class MemoryLoad(Unrun):
    """One load of ``document`` into the memory of the pool pair ``pools``: ``run`` checks its
    locales, waits for the locale's turn, makes its partition, writes its batches in one
    transaction and runs it again after a conflict the server rolled back."""

    __slots__ = (
        "_pools",
        "_partitioned",
        "_document",
        "_batch_size",
        "_max_batch_bytes",
        "_project",
        "_domain",
        "_progress",
        "_total",
        "_staged",
    )

    def __init__(
        self,
        pools: Any,
        partitioned: bool,
        document: Structure,
        *,
        batch_size: int,
        max_batch_bytes: int,
        project: str,
        domain: str,
        progress: bool,
    ) -> None:
        self._pools = pools
        self._partitioned = partitioned
        self._document = document
        self._batch_size = batch_size
        self._max_batch_bytes = max_batch_bytes
        self._project = project
        self._domain = domain
        self._progress = progress
        self._total = len(document.data) if isinstance(document, BaseStructure) else None
        # The staging tables that hold an earlier batch's rows, emptied before the next.
        self._staged: tuple[str, ...] = ()

    def _walk(self, document: Any) -> Any:
        """The walk of the document's rows; a load run again walks the document anew."""
        return iter_serialized_units(document, project=self._project, domain=self._domain)

    def unrun(self) -> None:
        """The load was refused before it began (its handle closed): a streamed document's
        items are closed, on the caller's thread, as the load would have closed them."""
        if isinstance(self._document, StreamingStructure):
            close_iterator(self._document.items)

    async def run(self) -> LoadStats:
        document = self._document
        # A streamed document's items are the caller's, read by the caller and handed over, and
        # closed by the caller however the load ends, before it has read one too.
        handed = None
        if isinstance(document, StreamingStructure):
            handed = HandedItems(document, caller_desk.current())
        try:
            return await self._run(handed)
        finally:
            if handed is not None:
                await handed.settle()

    async def _run(self, handed: HandedItems | None) -> LoadStats:
        document = self._document
        _check_locales(document)
        start = time.perf_counter()
        source_locale = document.source_locale
        units_read = units_written = 0
        target_locale = document.target_locale
        if not (isinstance(target_locale, str) and target_locale):
            target_locale = ",".join(document.target_locales)
        logger.info(
            "Loading data (source_locale=%s, target_locale=%s)", source_locale, target_locale
        )
        walks = [self._walk(document if handed is None else handed.walked_document(document))]
        try:
            # The bar counts rows and advances once per batch.
            bar = tqdm(
                total=self._total, desc="Loading TM", unit="units", disable=not self._progress
            )
            try:
                # The handle's loads of one locale take their turns here first, holding no
                # connection while they wait.
                async with load_turn.turns_of(self._pools).of_locale(source_locale):
                    units_read, units_written = await self._in_its_turn(walks, bar, handed)
            finally:
                bar.close()
        finally:
            walks[-1].close()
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

    async def _in_its_turn(
        self, walks: list[Any], bar: Any, handed: HandedItems | None
    ) -> tuple[int, int]:
        """The load's transaction, in the locale's turn on the server: the counts of rows read
        and written. A load run again walks the document anew (the last of ``walks``)."""
        source_locale = self._document.source_locale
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
                                await ensure_partition(conn, source_locale, self._partitioned)
                        for attempt in itertools.count(1):
                            try:
                                async with conn.transaction():
                                    await self._take_turn(conn, held=turn is not None)
                                    counts = await self.rows(conn, walks[-1], bar, handed)
                                break
                            except CONFLICTS as error:
                                self._refuse_another_attempt(attempt, error)
                            # Rolled back whole: the document is read again from its first unit.
                            walks[-1].close()
                            walks.append(self._walk(self._document))
                            bar.reset(total=self._total)
                    return counts
                except load_turn.TurnTaken:
                    # Another client's load has the turn: this one waits outside the pool.
                    turn = await turns.wait_on_server(
                        self._pools.writer, _load_lock("pg_advisory_lock"), source_locale
                    )
        finally:
            if turn is not None:
                await turns.end_on_server(turn)

    async def _take_turn(self, conn: Any, held: bool) -> None:
        """Begins the load's transaction: at the read-committed level, whatever the
        connection's default, so that a load that waited for another sees what it stored, then
        in the locale's turn (``_LOAD_LOCK``), unless the load ``held`` it already on a
        connection of its own, and among the loads that write while no partition is attached
        (``partitions.loads_writing``). Raises ``load_turn.TurnTaken`` when another load has
        the locale's turn."""
        async with conn.cursor() as cur:
            await cur.execute("SET TRANSACTION ISOLATION LEVEL READ COMMITTED")
            if not held:
                await cur.execute(
                    _load_lock("pg_try_advisory_xact_lock"), (self._document.source_locale,)
                )
                taken = await cur.fetchone()
                if taken is not None and taken[0] is False:
                    raise load_turn.TurnTaken()
            await cur.execute(partitions.loads_writing(shared=True))

    def _refuse_another_attempt(self, attempt: int, error: BaseException) -> None:
        """Raises the pavix error of a load the server rolled back in a conflict with another
        client's transaction, unless the load may run again: its document can be read again
        (a streamed one is read once) and it has run fewer than 1 + _LOAD_CONFLICT_RETRIES
        times. Logs the attempt that follows."""
        words = server_words(error)
        pool = self._pools.writer.name
        if not isinstance(self._document, BaseStructure):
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

    async def rows(
        self, conn: Any, walk: Any, bar: Any, handed: HandedItems | None = None
    ) -> tuple[int, int]:
        """The rows of a load, in the load's transaction: batches flushed and merged, then the
        indexes rebuilt (when they were dropped) and the statistics renewed; ``handed``, the
        items of a streamed document, read by the caller. Returns the counts of rows read and
        written."""
        source_locale = self._document.source_locale
        total = self._total
        units_read = 0
        units_written = 0
        recording = await projection_record.may_record_syntaxes(conn, source_locale)
        await _create_temp_tables(conn)
        self._staged = ()
        stored = await bulk_indexes.stored_rows(conn)
        empty = await bulk_indexes.memory_is_empty(conn)
        rebuilding = False
        bulk_possible = True
        # Rows of a locale the memory holds nothing of meet only the load's own rows; in a
        # memory in use, the load asks which sources are stored (fresh_rows).
        in_use = not await fresh_rows.holds_no_rows(conn, source_locale)
        fresh = fresh_rows.FreshRows(source_locale, in_use, stored, total)
        batches = _walk_batches(
            walk, batch_size=self._batch_size, max_batch_bytes=self._max_batch_bytes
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
                units_written += await self.flush_batch(conn, deduped, fresh)
        if rebuilding:
            await bulk_indexes.rebuild_merge_unused_indexes(conn)
        if recording:
            await projection_record.record_syntaxes(
                conn,
                source_locale,
                walk.projected_syntaxes(),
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

    async def flush_batch(self, conn: Any, batch: Any, fresh: Any = None) -> int:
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
            # A table is emptied only when it holds rows: truncating one makes its files and
            # indexes anew, a cost per table whether it holds rows or not. The merge's settings
            # go with it, in one round trip.
            settings = sql.SQL(fresh_rows.LOOKUPS_BY_INDEX)
            if self._staged:
                emptied = sql.SQL(", ").join(map(sql.Identifier, self._staged))
                settings = sql.SQL("TRUNCATE {}; {}").format(emptied, settings)
            await cur.execute(settings)
            staged = ["tmp_pavix_units", "tmp_pavix_unit_map"]
            async with cur.copy(_COPY_UNITS) as copy:
                await copy.write(units)
            for rows, statement, table in (
                (tags, _COPY_TAGS, "tmp_pavix_tags"),
                (parts, _COPY_PARTS, "tmp_pavix_parts"),
                (comments, _COPY_COMMENTS, "tmp_pavix_comments"),
            ):
                if rows:
                    staged.append(table)
                    async with cur.copy(statement) as copy:
                        await copy.write(rows)
            self._staged = tuple(staged)
            # The merge's statements wait for no answer of one another: sent together, they
            # cost one round trip.
            async with conn.pipeline():
                for statement in _MERGE_STATEMENTS:
                    await cur.execute(statement)
                await cur.execute(queries.COUNT_MAPPED_UNITS_QUERY)
                row = await cur.fetchone()
        return copied + (0 if row is None else int(str(row[0])))


async def _create_temp_tables(conn: Any) -> None:
    async with conn.cursor() as cur:
        await cur.execute(schema.CREATE_TEMP_UNITS)
        await cur.execute(schema.CREATE_TEMP_TAGS)
        await cur.execute(schema.CREATE_TEMP_PARTS)
        await cur.execute(schema.CREATE_TEMP_COMMENTS)
        await cur.execute(schema.CREATE_TEMP_UNIT_MAP)
