"""A load of a streamed document reads the caller's iterator where the caller runs: on the
caller's thread, in the caller's context, whichever road the load takes (a blocking load on a
handle of connect_sync, whose calls run on a thread of the handle's own; an awaited load on a
handle of connect; an awaited load on a handle of connect_sync). The iterator here reads an
sqlite3 cursor, which refuses every other thread, and a context variable the caller set; it is
closed by the caller too, before the load returns, whether the load ends, fails or is
cancelled."""

import asyncio
import contextvars
import inspect
import logging
import sqlite3
import threading

import psycopg
import pytest
from test_shared_handle_events import Said
from tm_documents import unit

from pavix._reporting.logger import logger
from pavix.data.structure import StreamingStructure
from pavix.db.connection import connect, connect_sync
from pavix.db.load import loading

UNITS = 3000
# Several batches, so that the worker making the next batch asks for items again and again.
BATCH = 100
CALLER = contextvars.ContextVar("caller", default="not the caller's context")
# What a wait may take: a detector of a hang.
HANG = 60


class CursorItems:
    """A document whose items are read from an sqlite3 cursor made on the caller's thread;
    what each read saw (its thread, the caller's context variable) and the iterator's end are
    noted in order."""

    def __init__(self, units=UNITS, failing_at=None, too_large_at=None):
        self.events = []
        self.database = sqlite3.connect(":memory:")
        self.database.execute("CREATE TABLE unit (key TEXT, source TEXT, target TEXT)")
        self.database.executemany(
            "INSERT INTO unit VALUES (?, ?, ?)",
            [(f"k{n}", f"Message {n}", f"Meldung {n}") for n in range(units)],
        )
        self.failing_at = failing_at
        self.too_large_at = too_large_at

    def items(self):
        try:
            cursor = self.database.execute("SELECT key, source, target FROM unit ORDER BY rowid")
            for number, (key, source, target) in enumerate(cursor):
                self.events.append(("read", threading.get_ident(), CALLER.get()))
                if number == self.failing_at:
                    raise LookupError(f"unit {key} cannot be read")
                if number == self.too_large_at:
                    source = "x" * 4096
                yield key, unit(source, target)
        finally:
            self.events.append(("closed", threading.get_ident()))

    def document(self):
        return StreamingStructure(source_locale="en", target_locale="de", items=self.items())

    def seen(self):
        """The threads and context values of every read, and the thread that closed it."""
        reads = {(event[1], event[2]) for event in self.events if event[0] == "read"}
        closes = [event[1] for event in self.events if event[0] == "closed"]
        return reads, closes


def blocking_on_connect_sync(dsn, load):
    memory = connect_sync(dsn, min_size=1)
    try:
        memory.setup_sync()
        CALLER.set("the caller's")
        return load(lambda doc, **sizes: memory.load_sync(doc, progress=False, **sizes))
    finally:
        memory.close_sync()


def awaited_on_connect(dsn, load):
    async def run():
        memory = await connect(dsn, min_size=1)
        try:
            await memory.setup()
            CALLER.set("the caller's")
            return await load(lambda doc, **sizes: memory.load(doc, progress=False, **sizes))
        finally:
            await memory.close()

    return asyncio.run(run())


def awaited_on_connect_sync(dsn, load):
    memory = connect_sync(dsn, min_size=1)
    try:
        memory.setup_sync()

        async def run():
            CALLER.set("the caller's")
            return await load(lambda doc, **sizes: memory.load(doc, progress=False, **sizes))

        return asyncio.run(run())
    finally:
        memory.close_sync()


ROADS = {
    "load_sync on connect_sync": (blocking_on_connect_sync, False),
    "await load on connect": (awaited_on_connect, True),
    "await load on connect_sync": (awaited_on_connect_sync, True),
}


def loaded(road, dsn, items, **sizes):
    """Loads ``items``' document by ``road``; returns the outcome (stats or the error) and the
    caller's thread."""
    run, awaited = ROADS[road]

    def load(call):
        if not awaited:
            try:
                return call(items.document(), **sizes), threading.get_ident()
            except Exception as error:
                return error, threading.get_ident()

        async def call_and_catch():
            try:
                return await call(items.document(), **sizes), threading.get_ident()
            except Exception as error:
                return error, threading.get_ident()

        return call_and_catch()

    return run(dsn, load)


@pytest.fixture
def reads_at_each_flush(monkeypatch):
    """The units the caller's iterator had handed out as each batch was written: set
    ``reads_at_each_flush.items`` to the CursorItems being loaded."""
    flushes = []
    original = loading.MemoryLoad.flush_batch

    async def noted(self, conn, batch, fresh=None):
        flushes.append(sum(event[0] == "read" for event in list(noted.items.events)))
        return await original(self, conn, batch, fresh)

    monkeypatch.setattr(loading.MemoryLoad, "flush_batch", noted)
    noted.flushes = flushes
    return noted


@pytest.mark.parametrize("road", ROADS)
def test_a_streamed_load_reads_the_callers_iterator_where_the_caller_runs(
    fresh_dsn, sql, reads_at_each_flush, road
):
    items = reads_at_each_flush.items = CursorItems()
    stats, caller = loaded(road, fresh_dsn, items, batch_size=BATCH)
    assert not isinstance(stats, Exception), stats
    assert (stats.units_read, stats.units_written) == (UNITS, UNITS)
    assert sql("SELECT count(*) FROM translation_units") == [(UNITS,)]
    # Every unit read on the caller's thread, in its context; the iterator closed there too,
    # once, after the last read and before the load returned.
    assert items.seen() == ({(caller, "the caller's")}, [caller])
    assert items.events[-1] == ("closed", caller)
    assert len(items.events) == UNITS + 1
    # What the load reads ahead stays within about a batch: as batch k is written, the next
    # one is being made, and the items read ahead of it are fewer than it takes.
    flushes = reads_at_each_flush.flushes
    assert len(flushes) == UNITS // BATCH
    assert [reads <= (k + 2) * BATCH for k, reads in enumerate(flushes, 1)] == [True] * len(flushes)


# How a load ends early, and what it raises: the caller's iterator failing, or a unit the load
# refuses (its source larger than the byte budget) while the iterator has units left.
EARLY_ENDS = {
    "the iterator fails": (
        {"failing_at": 1700},
        {"batch_size": BATCH},
        (LookupError, "unit k1700 cannot be read"),
    ),
    "a unit is refused": (
        {"too_large_at": 1700},
        {"batch_size": BATCH, "max_batch_bytes": 2048},
        (ValueError, "translation-memory unit 'k1700' requires"),
    ),
}


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize(("made", "sizes", "raised"), EARLY_ENDS.values(), ids=EARLY_ENDS)
def test_a_load_that_ends_early_closes_the_iterator_on_the_callers_thread(
    fresh_dsn, sql, road, made, sizes, raised
):
    items = CursorItems(**made)
    error, caller = loaded(road, fresh_dsn, items, **sizes)
    kind, words = raised
    assert isinstance(error, kind) and str(error).startswith(words), error
    # Nothing of the document is stored; the iterator was read and closed by the caller alone,
    # and not read past what the load needed.
    assert sql("SELECT count(*) FROM translation_units") == [(0,)]
    assert items.seen() == ({(caller, "the caller's")}, [caller])
    assert len(items.events) < UNITS


@pytest.mark.parametrize("road", [road for road, (_, awaited) in ROADS.items() if awaited])
def test_a_cancelled_load_closes_the_iterator_on_the_callers_thread(fresh_dsn, sql, road):
    """The awaiting task is cancelled as its iterator hands out a unit of the second batch."""
    items = CursorItems()
    original = items.items

    def cancelling_items():
        for number, item in enumerate(original()):
            if number == BATCH + 10:
                task.cancel()
            yield item

    items.items = cancelling_items
    task = None

    def load(call):
        async def cancelled():
            nonlocal task
            task = asyncio.create_task(call(items.document(), batch_size=BATCH))
            with pytest.raises(asyncio.CancelledError):
                await task
            return threading.get_ident()

        return cancelled()

    caller = ROADS[road][0](fresh_dsn, load)
    assert sql("SELECT count(*) FROM translation_units") == [(0,)]
    assert items.seen() == ({(caller, "the caller's")}, [caller])


class PeekedItems(CursorItems):
    """Items whose first the caller has read itself before it hands the rest to the load (its
    catalogue's header, say): a generator that has begun, whose ``finally`` says where it is
    closed."""

    def __init__(self, source_locale="en"):
        super().__init__()
        self.source_locale = source_locale
        self.iterator = self.items()
        next(self.iterator)
        self.events.clear()

    def document(self):
        return StreamingStructure(
            source_locale=self.source_locale, target_locale="de", items=self.iterator
        )


def load_on_a_handle(road, dsn, items, state):
    """Loads ``items``' document by ``road`` on a handle that is ``state`` ("not set up",
    "set up" or "closed"); returns the outcome and the caller's thread."""
    _, awaited = ROADS[road]

    async def prepared_async(memory):
        if state != "not set up":
            await memory.setup()
        if state == "closed":
            await memory.close()

    def prepared(memory):
        if state != "not set up":
            memory.setup_sync()
        if state == "closed":
            memory.close_sync()

    async def awaited_load(memory):
        CALLER.set("the caller's")
        try:
            return await memory.load(items.document(), progress=False), threading.get_ident()
        except Exception as error:
            return error, threading.get_ident()

    if road == "await load on connect":

        async def run():
            memory = await connect(dsn, min_size=1)
            try:
                await prepared_async(memory)
                return await awaited_load(memory)
            finally:
                await memory.close()

        return asyncio.run(run())
    memory = connect_sync(dsn, min_size=1)
    try:
        prepared(memory)
        if awaited:
            return asyncio.run(awaited_load(memory))
        CALLER.set("the caller's")
        try:
            return memory.load_sync(items.document(), progress=False), threading.get_ident()
        except Exception as error:
            return error, threading.get_ident()
    finally:
        memory.close_sync()


# How a load ends before it reads an item: the state of its handle, its document's source
# locale, and what it raises.
BEFORE_A_READ = {
    "no setup": ("not set up", "en", (RuntimeError, "The database of pool 'pavix-writer' holds")),
    "a bad locale": ("set up", "e\x00n", (ValueError, "document source_locale holds U+0000")),
    "a closed handle": ("closed", "en", (ValueError, "The translation memory handle is closed")),
}


@pytest.mark.parametrize("road", ROADS)
@pytest.mark.parametrize(("state", "locale", "raised"), BEFORE_A_READ.values(), ids=BEFORE_A_READ)
def test_a_load_that_ends_before_a_read_closes_the_iterator_on_the_callers_thread(
    fresh_dsn, sql, road, state, locale, raised
):
    items = PeekedItems(source_locale=locale)
    error, caller = load_on_a_handle(road, fresh_dsn, items, state)
    kind, words = raised
    assert isinstance(error, kind) and str(error).startswith(words), error
    # Nothing read; the iterator closed by the caller, before the load returned.
    assert items.events == [("closed", caller)]


def test_a_load_refused_by_a_closed_handle_closes_an_iterator_not_begun(fresh_dsn):
    items = CursorItems()
    iterator = items.items()
    memory = connect_sync(fresh_dsn, min_size=1)
    memory.close_sync()
    document = StreamingStructure(source_locale="en", target_locale="de", items=iterator)
    with pytest.raises(ValueError, match="^The translation memory handle is closed$"):
        memory.load_sync(document, progress=False)
    assert inspect.getgeneratorstate(iterator) == inspect.GEN_CLOSED
    assert items.events == []


@pytest.mark.parametrize("road", [road for road, (_, awaited) in ROADS.items() if awaited])
def test_a_load_cancelled_as_it_waits_for_its_turn_closes_the_iterator(fresh_dsn, road):
    """Another client's load holds the locale's turn; the awaiting task is cancelled as the
    load waits for it."""
    items = PeekedItems()
    run, _ = ROADS[road]
    with psycopg.connect(fresh_dsn) as holder:

        def load(call):
            async def cancelled():
                waits = threading.Event()
                said = Said("The load waits for its turn", waits)
                logger.addHandler(said)
                level = logger.level
                logger.setLevel(logging.DEBUG)
                try:
                    holder.execute(loading._LOAD_LOCK, ("en",))
                    task = asyncio.create_task(call(items.document()))
                    assert await asyncio.to_thread(waits.wait, HANG)
                    task.cancel()
                    with pytest.raises(asyncio.CancelledError):
                        await task
                finally:
                    logger.removeHandler(said)
                    logger.setLevel(level)
                return threading.get_ident()

            return cancelled()

        caller = run(fresh_dsn, load)
    assert items.events == [("closed", caller)]
