"""A match batch reads the caller's inputs where the caller runs: on the caller's thread, in the
caller's context, whichever road the batch takes (a blocking batch on a handle of
connect_sync, whose calls run on a thread of the handle's own; an awaited batch on a handle of
connect; an awaited batch on a handle of connect_sync), in pipeline mode or not. The inputs
here are read from an sqlite3 cursor, which refuses every other thread, and tell the caller's
context variable; the caller's generator, held by the batch alone, is finalised on the
caller's thread too, whether the batch ends or fails (the batch lets go of it there)."""

import asyncio
import contextvars
import gc
import sqlite3
import threading

import pytest
from tm_documents import document

from pavix.db.connection import connect, connect_sync
from pavix.db.search.matching_search import BATCH_SHARE

# More inputs than a share, so that the batch asks for inputs again and again.
INPUTS = 2 * BATCH_SHARE + 10
CALLER = contextvars.ContextVar("caller", default="not the caller's context")
SEED = document([(f"k{n}", f"Message number {n}", f"Meldung Nummer {n}") for n in range(INPUTS)])


class CursorInputs:
    """Inputs read from an sqlite3 cursor made on the caller's thread; what each read saw (its
    thread, the caller's context variable) and the generator's end are noted in order."""

    def __init__(self, bad_at=None):
        self.events = []
        self.database = sqlite3.connect(":memory:")
        self.database.execute("CREATE TABLE query (source TEXT)")
        self.database.executemany(
            "INSERT INTO query VALUES (?)", [(f"Message number {n}",) for n in range(INPUTS)]
        )
        self.bad_at = bad_at

    def inputs(self):
        try:
            cursor = self.database.execute("SELECT source FROM query ORDER BY rowid")
            for number, (source,) in enumerate(cursor):
                self.events.append(("read", threading.get_ident(), CALLER.get()))
                query = {"source": source, "source_locale": "en", "target_locale": "de"}
                if number == self.bad_at:
                    del query["source"]
                yield query
        finally:
            self.events.append(("ended", threading.get_ident()))

    def seen(self):
        """The threads and context values of every read, and the threads it ended on."""
        reads = {(event[1], event[2]) for event in self.events if event[0] == "read"}
        ends = [event[1] for event in self.events if event[0] == "ended"]
        return reads, ends


def outcome(call):
    try:
        return call(), threading.get_ident()
    except Exception as error:
        return error, threading.get_ident()


def blocking_on_connect_sync(dsn, pipeline, inputs):
    memory = connect_sync(dsn, min_size=1, pipeline=pipeline)
    try:
        memory.setup_sync()
        memory.load_sync(SEED, progress=False)
        CALLER.set("the caller's")
        return outcome(lambda: memory.match_batch_sync(inputs.inputs(), progress=False))
    finally:
        memory.close_sync()


async def awaited_outcome(memory, inputs):
    CALLER.set("the caller's")
    try:
        return await memory.match_batch(inputs.inputs(), progress=False), threading.get_ident()
    except Exception as error:
        return error, threading.get_ident()


def awaited_on_connect(dsn, pipeline, inputs):
    async def run():
        memory = await connect(dsn, min_size=1, pipeline=pipeline)
        try:
            await memory.setup()
            await memory.load(SEED, progress=False)
            return await awaited_outcome(memory, inputs)
        finally:
            await memory.close()

    return asyncio.run(run())


def awaited_on_connect_sync(dsn, pipeline, inputs):
    memory = connect_sync(dsn, min_size=1, pipeline=pipeline)
    try:
        memory.setup_sync()
        memory.load_sync(SEED, progress=False)
        return asyncio.run(awaited_outcome(memory, inputs))
    finally:
        memory.close_sync()


ROADS = {
    "match_batch_sync on connect_sync": blocking_on_connect_sync,
    "await match_batch on connect": awaited_on_connect,
    "await match_batch on connect_sync": awaited_on_connect_sync,
}
PIPELINE = {"pipeline": True, "one by one": False}


@pytest.mark.parametrize("pipeline", PIPELINE.values(), ids=PIPELINE)
@pytest.mark.parametrize("road", ROADS)
def test_a_batch_reads_the_callers_inputs_where_the_caller_runs(fresh_dsn, road, pipeline):
    inputs = CursorInputs()
    found, caller = ROADS[road](fresh_dsn, pipeline, inputs)
    assert not isinstance(found, Exception), found
    assert [[r.translation for r in results][:1] for results in found] == [
        [f"Meldung Nummer {n}"] for n in range(INPUTS)
    ]
    # Every input read on the caller's thread, in its context; the generator ended there too,
    # once, after its last read.
    assert inputs.seen() == ({(caller, "the caller's")}, [caller])
    assert len(inputs.events) == INPUTS + 1


@pytest.mark.parametrize("pipeline", PIPELINE.values(), ids=PIPELINE)
@pytest.mark.parametrize("road", ROADS)
def test_a_batch_ended_by_a_bad_input_lets_go_of_the_inputs_on_the_callers_thread(
    fresh_dsn, road, pipeline
):
    bad_at = BATCH_SHARE + 5
    inputs = CursorInputs(bad_at=bad_at)
    error, caller = ROADS[road](fresh_dsn, pipeline, inputs)
    assert (type(error), str(error)) == (ValueError, "match input is missing 'source'")
    # The error's frames may hold the generator until the caller lets go of the error.
    del error
    gc.collect()
    # Read up to the bad input and not past it; the generator, left mid-way, ended where the
    # caller runs.
    assert inputs.seen() == ({(caller, "the caller's")}, [caller])
    assert len(inputs.events) == bad_at + 2


class NotedIterator:
    """An iterator of the caller's (over a cursor, say) that says on which thread it is
    finalised; the batch holds it alone."""

    def __init__(self, finalised):
        self.queries = iter(
            [
                {"source": f"Message number {n}", "source_locale": "en", "target_locale": "de"}
                for n in range(3)
            ]
        )
        self.finalised = finalised

    def __iter__(self):
        return self

    def __next__(self):
        return next(self.queries)

    def __del__(self):
        self.finalised.append(threading.get_ident())


@pytest.mark.parametrize("road", ROADS)
def test_a_batch_lets_go_of_the_callers_iterator_on_the_callers_thread(fresh_dsn, road):
    finalised = []

    class Made:
        def inputs(self):
            return NotedIterator(finalised)

    found, caller = ROADS[road](fresh_dsn, True, Made())
    assert not isinstance(found, Exception), found
    assert [[r.translation for r in results][:1] for results in found] == [
        [f"Meldung Nummer {n}"] for n in range(3)
    ]
    assert finalised == [caller]
