"""The stream of a locale pair's units, handed out in batches read through a server-side cursor
on one connection of the reader pool, kept from the first step until aclose. Each batch is read
where the handle's pools live, and a handle that closes meanwhile ends the stream."""

from __future__ import annotations

import collections
from typing import Any, Protocol

from psycopg.types.string import TextLoader
from psycopg_pool import AsyncConnectionPool

from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import Data
from pavix.db import queries
from pavix.db._arguments import warn_without_source_locale
from pavix.db.calls import owner_process
from pavix.db.calls.call_gate import gate_of
from pavix.db.calls.handle_calls import quietly, sync_loop
from pavix.db.calls.handle_calls import served as _served
from pavix.db.pools.borrowing import give_back, lend, server_fault
from pavix.db.serialization import _deserialize_units
from pavix.pavixcore import db as _db

__all__ = ["TranslationMemoryStream"]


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
        memory: Any,
        *,
        source_locale: str,
        target_locale: str,
        include_tags: bool,
        batch_size: int,
    ) -> None:
        # ``memory`` is the handle (``pavix.db.operations``), which imports this module.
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
