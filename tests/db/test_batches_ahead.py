"""A load of an in-memory document takes each batch after the first on a worker thread while the
server writes the batch before; a streamed document is read on the load's own thread, one batch
after another. Either way the memory ends holding what a load taking its batches one by one
stores."""

import threading

import pytest
from tm_documents import document, stored_at, stored_memory

from pavix.data.structure import StreamingStructure
from pavix.db import batches_ahead, operations

UNITS = [(f"k{n}", f"Source {n}", f"Ziel {n}" if n % 3 else None) for n in range(9)]
BATCH = 2
BATCHES = (len(UNITS) + BATCH - 1) // BATCH


def in_memory():
    return document(UNITS)


def streamed():
    base = document(UNITS)
    return StreamingStructure("en", "de", iter(list(base.data.items())))


def watched_load(monkeypatch, memory, make_document, ahead):
    """Loads the document, noting on which thread each batch was taken and what happened
    before each flush ended. With ``ahead``, each flush but the last waits for the next batch
    to be taken (up to a long bound, reached only when it is not taken meanwhile)."""
    events = []
    taken = [threading.Event() for _ in range(BATCHES + 1)]
    walk_batches = operations._walk_batches

    def noted_batches(walk, **limits):
        for number, batch in enumerate(walk_batches(walk, **limits), 1):
            events.append(("take", number, threading.current_thread().name))
            taken[number].set()
            yield batch

    flush = operations.TranslationMemory._flush_batch
    flushes = []

    async def noted_flush(self, conn, batch, *road):
        flushes.append(len(flushes) + 1)
        number = flushes[-1]
        written = await flush(self, conn, batch, *road)
        if ahead and number < BATCHES:
            taken[number + 1].wait(timeout=20)
        events.append(("flushed", number, None))
        return written

    monkeypatch.setattr(operations, "_walk_batches", noted_batches)
    monkeypatch.setattr(operations.TranslationMemory, "_flush_batch", noted_flush)
    stats = memory.load_sync(make_document(), progress=False, batch_size=BATCH)
    assert stats.units_read == len(UNITS)
    return events


@pytest.mark.parametrize(
    ("make_document", "ahead"),
    [(in_memory, True), (streamed, False)],
    ids=["in memory", "streamed"],
)
def test_the_next_batch_is_taken_while_the_last_is_written(
    monkeypatch, memory, sql, new_database, make_document, ahead
):
    memory.setup_sync()
    events = watched_load(monkeypatch, memory, make_document, ahead)
    takes = [event for event in events if event[0] == "take"]
    assert [number for _, number, _ in takes] == list(range(1, BATCHES + 1))
    workers = {name for _, _, name in takes[1:]}
    load_thread = takes[0][2]
    assert workers == ({"pavix-load-batches_0"} if ahead else {load_thread})
    for number in range(2, BATCHES + 1):
        took = events.index(("take", number, takes[number - 1][2]))
        flushed = events.index(("flushed", number - 1, None))
        assert (took < flushed) is ahead, events
    held = stored_memory(sql)

    # The same document taken one batch after another, into a memory of its own.
    from pavix.db.connection import connect_sync

    monkeypatch.undo()
    monkeypatch.setattr(batches_ahead.BatchesAhead, "take_next", lambda self: None)
    dsn = new_database()
    other = connect_sync(dsn, min_size=1)
    try:
        other.setup_sync()
        other.load_sync(make_document(), progress=False, batch_size=BATCH)
    finally:
        other.close_sync()
    assert stored_at(dsn) == held
