"""The translation memory handle: its pools from connect until close, and the faces of its
operations, each checked by its row and handed to the room that does the work: the setup and
the placeholder reindex (``pavix.db.tables``), the reads and the stream
(``pavix.db.reads``), the load (``pavix.db.load.loading``) and the match search
(``pavix.db.search.matching_search``). The handle's calls run through
``pavix.db.calls.handle_calls``."""

from __future__ import annotations

import asyncio
from collections.abc import Coroutine, Iterable
from typing import TYPE_CHECKING, Any, TypeAlias, TypeVar

import psycopg

from pavix import _operations
from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error
from pavix._types.match import MatchResult
from pavix.data.structure import (
    BaseStructure,
    Data,
    StreamingStructure,
    Tags,
)
from pavix.db._arguments import memory_checkers
from pavix.db.calls import owner_process
from pavix.db.calls.call_gate import gate_of
from pavix.db.calls.driver_records import driver_records_kept
from pavix.db.calls.handle_calls import (
    CLOSINGS,
    HOME_LOOPS,
    awaited,
    close_ended,
    close_once_calls_end,
    close_pools_of_a_closed_loop,
    home_loop,
    pools_bound_to_another_loop,
    refuse_inside_a_running_loop,
    sync_loop,
)
from pavix.db.calls.handle_calls import run_blocking as _run_blocking
from pavix.db.calls.handle_calls import served as _served
from pavix.db.load import loading
from pavix.db.models import LoadStats, MatchInput, UnitWithChildren
from pavix.db.pools.borrowing import reading
from pavix.db.reads import _unit_reads
from pavix.db.reads.unit_stream import TranslationMemoryStream
from pavix.db.search.matching import TagSignature
from pavix.db.search.matching_search import MatchSearch
from pavix.db.search.search_stages import _MatchCandidateRow  # noqa: F401 - its records' home
from pavix.db.tables import _placeholder_reindex, _schema_setup

if TYPE_CHECKING:
    from pavix.db.pools.pool_pair import WriterReaderPool

__all__ = ["Connection", "Structure", "TranslationMemory", "TranslationMemoryStream"]

Structure: TypeAlias = BaseStructure | StreamingStructure
Connection: TypeAlias = psycopg.AsyncConnection[tuple[Any, ...]]

_T = TypeVar("_T")

_DEFAULT_REINDEX_BATCH_BYTES = _placeholder_reindex.DEFAULT_REINDEX_BATCH_BYTES
_DEFAULT_LOAD_BATCH_BYTES = loading.DEFAULT_LOAD_BATCH_BYTES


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
        await _schema_setup.set_up(
            self._pools.writer, partitioned, self._note_layout, self._reindex_placeholders
        )

    def _note_layout(self, partitioned: bool) -> None:
        self._partitioned = partitioned

    async def _reindex_placeholders(self, batch_size: int, max_batch_bytes: int) -> int:
        return await _placeholder_reindex.reindex_placeholders(
            self._pools.writer, batch_size, max_batch_bytes
        )

    async def _children_for_units(
        self, units: list[Any], include_tags: bool, connection: Connection | None = None
    ) -> list[UnitWithChildren]:
        if not units:
            return []
        if connection is not None:
            return await _unit_reads.children_for_units(
                units, include_tags, connection, self._pipeline
            )
        return await reading(
            self._pools.reader,
            lambda acquired: _unit_reads.children_for_units(
                units, include_tags, acquired, self._pipeline
            ),
        )

    async def _fetch_unit_rows(self, statement: str, params: tuple[Any, ...]) -> list[Any]:
        return await _unit_reads.fetch_unit_rows(self._pools.reader, statement, params)

    async def _unit(
        self, unit_key: str, source_locale: str, target_locale: str, include_tags: bool
    ) -> Data:
        return await _unit_reads.unit(
            self._fetch_unit_rows,
            self._children_for_units,
            unit_key,
            source_locale,
            target_locale,
            include_tags,
        )

    async def _to_document(
        self, source_locale: str, target_locale: str, include_tags: bool
    ) -> BaseStructure:
        return await _unit_reads.to_document(
            self._fetch_unit_rows,
            self._children_for_units,
            source_locale,
            target_locale,
            include_tags,
        )

    async def _to_multilingual_document(
        self, source_locale: str, target_locales: tuple[str, ...], include_tags: bool
    ) -> BaseStructure:
        return await _unit_reads.to_multilingual_document(
            self._fetch_unit_rows,
            self._children_for_units,
            source_locale,
            target_locales,
            include_tags,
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
