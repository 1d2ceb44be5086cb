"""Clients loading into one memory at the same instant: every unit is stored once, whatever
road its rows take (a straight copy into a new locale or into a memory in use, the staged
merge), and any number of loads of the same units, in any order, all succeed: they take
their turns."""

import asyncio
import random
import threading
import time

import psycopg
import pytest
from psycopg.conninfo import make_conninfo
from tm_documents import commented, document, unit

from pavix.data.structure import AdjacentContext, StreamingStructure
from pavix.db.connection import connect_sync
from pavix.db.load import fresh_rows, loading

UNITS = 5000
# A barrier that waits longer than this has met a hang (a load that failed before it), not a
# slow machine.
HANG_DETECTOR = 120.0

# Stored rows per stored identity, read from the server's tables: the unit's source, its
# context and code identity, its locales and its translation (an untranslated row is one per
# unit key). Every identity of the test's units must hold one row, and their comments one each.
ROWS_PER_IDENTITY = """
SELECT count(*) AS identities, coalesce(max(rows), 0), coalesce(sum(rows), 0),
    coalesce(max(comments), 0)
FROM (
    SELECT count(*) AS rows, max(notes.count) AS comments
    FROM translation_units AS unit
    LEFT JOIN LATERAL (
        SELECT count(*) FROM unit_comments AS comment
        WHERE comment.unit_id = unit.id AND comment.source_locale = unit.source_locale
    ) AS notes ON true
    WHERE unit.unit_key LIKE 'k%%'
    GROUP BY unit.source_locale, unit.target_locale, unit.source_text, unit.context_hash,
        unit.target_text, CASE WHEN unit.target_text IS NULL THEN unit.unit_key END
) AS per_identity
"""


def units(prefix="k", before=""):
    """UNITS units, every other one untranslated, every third with a comment."""
    made = []
    for i in range(UNITS):
        data = unit(f"Message number {i} of the catalogue", None if i % 2 else f"Meldung {i}")
        if i % 3 == 0:
            data.comments = [commented(f"note {i}")]
        if before:
            data.previous_context = AdjacentContext(source=before)
        made.append((f"{prefix}{i}", data))
    return made


def road_to(memory, clients, road):
    """Prepares the memory so that the loads' rows take ``road``."""
    for handle in (memory, *clients):
        handle.setup_sync(road != "new locale, flat")
    if road == "memory in use":
        # The locale holds rows, none of these sources: rows go straight, checked per batch.
        memory.load_sync(document([("other", "Something else", "Etwas")]), progress=False)
    elif road == "staged merge":
        # Every source (and translation) is stored, in another context: every row is merged.
        memory.load_sync(document(units(prefix="old", before="Before")), progress=False)


def run_together(calls):
    """Runs the calls on threads of their own, released at the same instant by a barrier;
    returns their results and errors."""
    barrier = threading.Barrier(len(calls))
    results, errors = [None] * len(calls), []

    def run(index, call):
        barrier.wait()
        try:
            results[index] = call()
        except BaseException as error:  # collected for the assertion
            errors.append(error)

    threads = [threading.Thread(target=run, args=item) for item in enumerate(calls)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return results, errors


@pytest.fixture
def clients(fresh_dsn):
    """Two more clients of the test's memory, each with pools of its own."""
    made = [connect_sync(fresh_dsn, min_size=1) for _ in range(2)]
    yield made
    for client in made:
        client.close_sync()


@pytest.fixture
def copies(monkeypatch):
    """The rows each straight copy into the stored tables took (none: the batch was merged)."""
    copied = []
    original = fresh_rows.copy_fresh_batch

    async def noted(conn, batch):
        went = await original(conn, batch)
        copied.append(len(batch) if went else 0)
        return went

    monkeypatch.setattr(fresh_rows, "copy_fresh_batch", noted)
    return copied


@pytest.fixture
def retries(log_lines):
    """The times a load ran again after the server rolled it back in a conflict."""

    def count():
        return sum("it runs again" in text for _, text in log_lines)

    return count


ROADS = ["new locale", "new locale, flat", "memory in use", "staged merge"]


@pytest.mark.parametrize("road", ROADS)
def test_two_clients_loading_the_same_units_at_once_store_each_once(
    memory, clients, sql, copies, retries, road
):
    road_to(memory, clients, road)
    copies.clear()
    stats, errors = run_together(
        [lambda c=c: c.load_sync(document(units()), progress=False) for c in clients]
    )
    assert errors == []
    assert [s.units_read for s in stats] == [UNITS, UNITS]
    identities, most, rows, comments = sql(ROWS_PER_IDENTITY)[0]
    assert (identities, most, rows) == (UNITS, 1, UNITS)
    assert comments == 1
    # The road the rows took: copied straight (at least by the first load to write), or all
    # merged, as the memory decides.
    if road == "staged merge":
        assert not any(copies)
    else:
        assert sum(copies) >= UNITS
    assert retries() == 0


def overlapping(reverse):
    """Translated units shared by both loads and one of each load's own, the shared ones in
    document order or in the opposite order."""
    shared = [(f"k{i}", f"Shared message {i}", f"Geteilte Meldung {i}") for i in range(UNITS)]
    return document(shared[::-1] if reverse else shared)


def streamed(doc):
    return StreamingStructure(
        source_locale=doc.source_locale,
        target_locale=doc.target_locale,
        items=iter(list(doc.data.items())),
    )


# Clients and the units each loads, by how the documents are given: in memory (a load that may
# run again) or streamed (read once).
MANY_CLIENTS = {"eager": (6, 20_000), "streamed": (4, 12_000)}


@pytest.mark.parametrize("batch_size", [None, 1000], ids=["default batches", "batch_size=1000"])
@pytest.mark.parametrize("kind", MANY_CLIENTS)
def test_many_clients_loading_the_same_units_in_other_orders_all_succeed(
    fresh_dsn, sql, retries, kind, batch_size
):
    count, size = MANY_CLIENTS[kind]
    shared = [(f"k{i}", f"Shared message {i}", f"Geteilte Meldung {i}") for i in range(size)]
    docs = []
    for client in range(count):
        order = shared[:]
        random.Random(client).shuffle(order)
        docs.append(streamed(document(order)) if kind == "streamed" else document(order))
    sizes = {} if batch_size is None else {"batch_size": batch_size}
    handles = [connect_sync(fresh_dsn, min_size=1) for _ in range(count)]
    try:
        handles[0].setup_sync()
        stats, errors = run_together(
            [
                lambda h=h, d=d: h.load_sync(d, progress=False, **sizes)
                for h, d in zip(handles, docs, strict=True)
            ]
        )
    finally:
        for handle in handles:
            handle.close_sync()
    assert errors == []
    assert [s.units_written for s in stats] == [size] * count
    identities, most, rows, _ = sql(ROWS_PER_IDENTITY)[0]
    assert (identities, most, rows) == (size, 1, size)
    assert set(sql("SELECT unit_key, source_text, target_text FROM translation_units")) == set(
        shared
    )
    # The loads took their turns: each after the first merged every unit once, none ran again.
    assert sql("SELECT min(usage_count), max(usage_count) FROM translation_units") == [
        (count - 1, count - 1)
    ]
    assert retries() == 0


@pytest.fixture
def each_load_holds_its_first_batch(monkeypatch):
    """Makes each of two loads flush its first batch and then wait for the other's, once: their
    next batches need the rows the other holds, from both ends, a deadlock every time. The
    loads do not take their turns, as a writer that is no load does not."""
    monkeypatch.setattr(loading, "_LOAD_LOCK", "SELECT %s::text")
    barrier = threading.Barrier(2, timeout=HANG_DETECTOR)
    waited = set()
    original = loading.MemoryLoad.flush_batch

    async def flush_then_meet(self, conn, batch, fresh=None):
        written = await original(self, conn, batch, fresh)
        me = threading.get_ident()
        if me not in waited:
            waited.add(me)
            await asyncio.to_thread(barrier.wait)
        return written

    monkeypatch.setattr(loading.MemoryLoad, "flush_batch", flush_then_meet)


def test_a_load_rolled_back_in_a_deadlock_runs_again(
    memory, clients, sql, retries, each_load_holds_its_first_batch
):
    memory.setup_sync()
    docs = [overlapping(reverse=False), overlapping(reverse=True)]
    stats, errors = run_together(
        [
            lambda c=c, d=d: c.load_sync(d, progress=False, batch_size=UNITS // 2)
            for c, d in zip(clients, docs, strict=True)
        ]
    )
    assert errors == []
    assert [s.units_written for s in stats] == [UNITS, UNITS]
    identities, most, rows, _ = sql(ROWS_PER_IDENTITY)[0]
    assert (identities, most, rows) == (UNITS, 1, UNITS)
    # Each unit merged once by the second load to write it.
    assert sql("SELECT min(usage_count), max(usage_count) FROM translation_units") == [(1, 1)]
    assert retries() == 1


@pytest.fixture
def first_load_waits_for_a_queued_one(fresh_dsn, monkeypatch):
    """Makes the first load to take its turn go on only once another load waits for it, so
    the second's transaction begins before the first commits."""
    entered = []
    original = loading.MemoryLoad.rows

    async def wait_then_load(self, conn, *arguments):
        if not entered:
            entered.append(threading.get_ident())
            await asyncio.to_thread(wait_for_a_queued_load, fresh_dsn)
        return await original(self, conn, *arguments)

    monkeypatch.setattr(loading.MemoryLoad, "rows", wait_then_load)


def wait_for_a_queued_load(dsn):
    with psycopg.connect(dsn, autocommit=True) as observer:
        for _ in range(int(HANG_DETECTOR / 0.05)):
            waiting = observer.execute(
                "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"
            ).fetchone()
            if waiting[0]:
                return
            time.sleep(0.05)
    raise AssertionError("no second load came to wait for the first")


@pytest.fixture
def turn_asked_behind_a_gate(monkeypatch):
    """Makes the statement by which a load asks for its locale's turn first take a gate of its
    own transaction: the load that comes second is held inside that statement, its snapshot
    taken, until the first commits, and then finds the turn free, as a load that asks just as
    the one before commits does."""
    original = loading._load_lock

    def gated(function):
        statement = original(function)
        if function != "pg_try_advisory_xact_lock":
            return statement
        return statement + (
            " FROM (SELECT pg_advisory_xact_lock(hashtextextended('pavix test gate', 0))) AS gate"
        )

    monkeypatch.setattr(loading, "_load_lock", gated)


def test_serializable_loads_of_the_same_units_both_succeed_in_their_turns(
    memory, fresh_dsn, sql, retries, turn_asked_behind_a_gate, first_load_waits_for_a_queued_one
):
    """Two clients' loads at the serializable level (the server's default here): the second
    asks for the turn while the first holds it, and its transaction takes its snapshot then,
    before the first commits; it gets the turn once the first has committed, without waiting
    outside its transaction. Loads run at the read-committed level, whatever the connection's
    default, so the second sees the first's rows and merges into them without running
    again."""
    memory.setup_sync()
    serializable = make_conninfo(fresh_dsn, options="-c default_transaction_isolation=serializable")
    clients = [connect_sync(serializable, min_size=1) for _ in range(2)]
    try:
        stats, errors = run_together(
            [lambda c=c: c.load_sync(overlapping(reverse=False), progress=False) for c in clients]
        )
    finally:
        for client in clients:
            client.close_sync()
    assert errors == []
    assert [s.units_written for s in stats] == [UNITS, UNITS]
    identities, most, rows, _ = sql(ROWS_PER_IDENTITY)[0]
    assert (identities, most, rows) == (UNITS, 1, UNITS)
    assert retries() == 0


@pytest.mark.parametrize("kind", ["no attempts left", "streamed document"])
def test_a_load_that_cannot_run_again_raises_the_conflict_and_stores_nothing(
    memory, clients, sql, monkeypatch, each_load_holds_its_first_batch, kind
):
    memory.setup_sync()
    if kind == "no attempts left":
        monkeypatch.setattr(loading, "_LOAD_CONFLICT_RETRIES", 0)
        docs = [overlapping(reverse=False), overlapping(reverse=True)]
    else:
        docs = [streamed(overlapping(reverse=False)), streamed(overlapping(reverse=True))]
    stats, errors = run_together(
        [
            lambda c=c, d=d: c.load_sync(d, progress=False, batch_size=UNITS // 2)
            for c, d in zip(clients, docs, strict=True)
        ]
    )
    (error,) = errors
    assert isinstance(error, ConnectionError)
    message = str(error)
    assert message.startswith(
        "The translation memory's server rolled the load back in a conflict with another "
        "client's transaction"
    )
    assert "nothing of the document is stored" in message and "deadlock detected" in message
    if kind == "no attempts left":
        assert "on each of its runs (the first and 0 more)" in message
    else:
        assert "a streamed document is read once" in message
    assert isinstance(error.__cause__, psycopg.errors.DeadlockDetected)
    # The other load stored every unit once, and nothing of the failed one is left.
    (done,) = [s for s in stats if s is not None]
    assert done.units_written == UNITS
    assert sql("SELECT count(*), max(usage_count) FROM translation_units") == [(UNITS, 0)]
