"""Loads queued for their locale's turn on one handle: the handle never holds more server
connections than its pool's bound and the one connection it keeps for a wait on another
client's load, however many loads wait; a match on the handle is served meanwhile, and every
load of the queue succeeds once the turn comes free. The handle connects as a role the server
lets hold only a few connections, so one more than the bound would fail a load with the
server's "too many connections"; the server's list of sessions says how many the handle holds
while the loads wait."""

import asyncio
import logging
import threading
import time

import psycopg
import pytest
from test_concurrent_loads import HANG_DETECTOR, ROWS_PER_IDENTITY
from tm_documents import document

from pavix._reporting.logger import logger
from pavix.db.connection import connect_sync
from pavix.db.load import load_turn, loading

POOL = 4
# The connection a handle keeps of its own for a load waiting on another client's load.
OWN = 1
# The server lets the handle's role (the ``limited`` fixture of conftest.py) hold POOL + OWN +
# 1 connections: its pool, that connection, and one to spare for an instant.
LOADERS = 10
ROLE_SESSIONS = (
    "SELECT count(*), count(*) FILTER (WHERE wait_event_type = 'Lock')"
    " FROM pg_stat_activity WHERE usename = %s"
)
ON_THE_HANDLE = "The load waits for the handle's load before it (source_locale={})"
ON_THE_SERVER = "The load waits for its turn (source_locale={})"
FOR_THE_WAIT = (
    "The load waits for the handle's wait on another client's load to end (source_locale={})"
)


class Waits(logging.Handler):
    """The package's lines saying that a load waits, and a way to wait for a count of them."""

    def __init__(self):
        super().__init__(logging.DEBUG)
        self.said = threading.Condition()
        self.lines = []

    def emit(self, record):
        with self.said:
            self.lines.append(record.getMessage())
            self.said.notify_all()

    def count(self, line):
        return self.lines.count(line)

    def wait_for(self, expected, unless=None):
        """Waits until each line in ``expected`` has been said as often as it gives, or until
        ``unless()`` holds (looked at now and then)."""

        def said_all():
            return all(self.count(line) >= n for line, n in expected.items())

        deadline = time.monotonic() + HANG_DETECTOR
        with self.said:
            while not said_all():
                if unless is not None and unless():
                    return
                if time.monotonic() > deadline:
                    pytest.fail(f"the loads never all waited: {self.lines}")
                self.said.wait(0.02 if unless is not None else HANG_DETECTOR)


@pytest.fixture
def waits():
    handler = Waits()
    level = logger.level
    logger.addHandler(handler)
    logger.setLevel(logging.DEBUG)
    yield handler
    logger.removeHandler(handler)
    logger.setLevel(level)


def run_loads(memory, documents):
    """Starts one thread per document loading it; returns the threads and the failures."""
    failures = []

    def load(doc):
        try:
            memory.load_sync(doc, progress=False)
        except BaseException as error:  # reported to the test
            failures.append(error)

    threads = [threading.Thread(target=load, args=(doc,)) for doc in documents]
    for thread in threads:
        thread.start()
    return threads, failures


def waiting_on_the_server(observer, role):
    """The sessions of ``role`` and those of them waiting for a lock, once the server shows
    one waiting (the load's wait for its turn has reached the server)."""
    deadline = time.monotonic() + HANG_DETECTOR
    while True:
        sessions, waiting = observer.execute(ROLE_SESSIONS, (role,)).fetchone()
        if waiting or time.monotonic() > deadline:
            return sessions, waiting
        time.sleep(0.02)


def hold_turn(holder, locale):
    holder.execute(loading._LOAD_LOCK, (locale,))


def lent(memory):
    """The connections the handle's pool has lent, and the borrowers waiting for one, as the
    pool counts them."""
    stats = memory._pools.writer.get_stats()
    return stats["pool_size"] - stats["pool_available"], stats.get("requests_waiting", 0)


def test_many_loads_of_one_locale_queue_within_the_handles_connections(limited, waits):
    dsn, role, admin_dsn = limited
    # The handle's borrow limit is the hang detector: a match that waited for a connection
    # the queued loads hold would fail within it.
    memory = connect_sync(dsn, pool_size=POOL, min_size=1, timeout=HANG_DETECTOR)
    events = []
    try:
        memory.setup_sync()
        memory.load_sync(document([("k0", "Open the file", "Datei öffnen")]), progress=False)
        shared = [(f"ks{n}", f"Shared unit {n}", f"Geteilt {n}") for n in range(5)]
        documents = [
            document(shared + [(f"kc{c}u{n}", f"Unit {n} of {c}", "Einheit") for n in range(5)])
            for c in range(LOADERS)
        ]
        with (
            psycopg.connect(admin_dsn) as holder,
            psycopg.connect(admin_dsn, autocommit=True) as observer,
        ):
            hold_turn(holder, "en")
            loaders, failures = run_loads(memory, documents)
            # One load waits on the server for the other client's load; the rest on the handle,
            # holding no connection: once the one waits on the server, a connection lent (or
            # a borrower waiting for one) is a queued load's, and the wait ends at once.
            waits.wait_for(
                {ON_THE_SERVER.format("en"): 1, ON_THE_HANDLE.format("en"): LOADERS - 1},
                unless=lambda: waits.count(ON_THE_SERVER.format("en")) and lent(memory) != (0, 0),
            )
            assert lent(memory) == (0, 0)
            events.append("every load waits for its turn")
            sessions, waiting = waiting_on_the_server(observer, role)
            found = memory.match_sync(
                source="Open the file", source_locale="en", target_locale="de"
            )
            events.append(("match returned", [r.translation for r in found]))
            holder.rollback()
            events.append("the turn comes free")
        for loader in loaders:
            loader.join()
    finally:
        memory.close_sync()
    assert failures == []
    assert events == [
        "every load waits for its turn",
        ("match returned", ["Datei öffnen"]),
        "the turn comes free",
    ]
    # While the ten loads waited, the handle held its pool's connections and the one waiting
    # on the server's lock: no more.
    assert waiting == OWN
    assert sessions <= POOL + OWN
    assert waits.count(ON_THE_SERVER.format("en")) == 1
    # Each load took its turn and stored its units; the shared ones once, merged by the rest.
    with psycopg.connect(admin_dsn) as conn:
        identities, most, rows, _ = conn.execute(ROWS_PER_IDENTITY).fetchone()
        assert (identities, most, rows) == (1 + 5 + 5 * LOADERS, 1, 1 + 5 + 5 * LOADERS)
        assert conn.execute(
            "SELECT max(usage_count) FROM translation_units WHERE unit_key LIKE 'ks%'"
        ).fetchone() == (LOADERS - 1,)


def test_loads_of_two_locales_that_meet_other_clients_share_the_handles_one_wait(limited, waits):
    """Another client holds the turns of two locales: the handle's load of one waits on the
    server, that of the other waits for that wait to end (the handle keeps one such
    connection), and both succeed once their turns come free, in the order the turns allow."""
    dsn, role, admin_dsn = limited
    memory = connect_sync(dsn, pool_size=POOL, min_size=1, timeout=HANG_DETECTOR)
    try:
        memory.setup_sync()
        with (
            psycopg.connect(admin_dsn) as holder_en,
            psycopg.connect(admin_dsn) as holder_fr,
            psycopg.connect(admin_dsn, autocommit=True) as observer,
        ):
            hold_turn(holder_en, "en")
            hold_turn(holder_fr, "fr")
            first, failures = run_loads(memory, [document([("e", "One", "Eins")], "en")])
            waits.wait_for({ON_THE_SERVER.format("en"): 1})
            second, more = run_loads(memory, [document([("f", "Un", "Eins")], "fr")])
            waits.wait_for({FOR_THE_WAIT.format("fr"): 1})
            sessions, waiting = waiting_on_the_server(observer, role)
            # The French turn comes free first, but its load waits for the handle's wait.
            holder_fr.rollback()
            holder_en.rollback()
            for loader in first + second:
                loader.join()
            order = observer.execute(
                "SELECT source_locale FROM translation_units ORDER BY created_at"
            ).fetchall()
    finally:
        memory.close_sync()
    assert failures + more == []
    assert (waiting, sessions <= POOL + OWN) == (OWN, True)
    assert waits.count(ON_THE_SERVER.format("fr")) == 1
    assert order == [("en",), ("fr",)]


async def take_in_turn(turns, name, taken, inside=None):
    """Takes the locale's turn, notes it, and keeps it until ``inside`` is set."""
    async with turns.of_locale("en"):
        taken.append(name)
        if inside is not None:
            await inside.wait()


def test_a_load_cancelled_in_the_queue_leaves_it_and_the_next_gets_the_turn(waits):
    """Three loads of one handle queue for a locale: the second is cancelled as it waits, and
    the third takes the turn after the first, which ends its own the moment its turn is handed
    on to a load that is cancelled then."""

    async def run():
        turns, taken = load_turn.LoadTurns(), []
        first_done, last_done = asyncio.Event(), asyncio.Event()
        first = asyncio.create_task(take_in_turn(turns, "first", taken, first_done))
        queued = [
            asyncio.create_task(take_in_turn(turns, name, taken, last_done))
            for name in ("second", "third", "fourth")
        ]
        await asyncio.to_thread(waits.wait_for, {ON_THE_HANDLE.format("en"): 3})
        # The second leaves the queue while it waits.
        queued[0].cancel()
        with pytest.raises(asyncio.CancelledError):
            await queued[0]
        # The first ends; the turn handed to the third, which is cancelled before it runs.
        first_done.set()
        await first
        queued[1].cancel()
        with pytest.raises(asyncio.CancelledError):
            await queued[1]
        last_done.set()
        await asyncio.wait_for(queued[2], HANG_DETECTOR)
        return taken

    assert asyncio.run(run()) == ["first", "fourth"]


def test_a_load_waiting_on_the_server_takes_no_connection_of_a_pool_of_one(limited, waits):
    """A handle whose pool holds one connection: three loads in turn each wait for another
    client's load on the handle's own connection, and each time a match is served meanwhile,
    on the pool's one connection; the handle never holds more than the two."""
    dsn, role, admin_dsn = limited
    memory = connect_sync(dsn, pool_size=1, min_size=1, timeout=HANG_DETECTOR)
    seen = []
    try:
        memory.setup_sync()
        memory.load_sync(document([("k0", "Open the file", "Datei öffnen")]), progress=False)
        with (
            psycopg.connect(admin_dsn) as holder,
            psycopg.connect(admin_dsn, autocommit=True) as observer,
        ):
            for wait in range(1, 4):
                hold_turn(holder, "en")
                loader, failures = run_loads(
                    memory, [document([(f"w{wait}", f"Save {wait}", f"Sichern {wait}")])]
                )
                waits.wait_for({ON_THE_SERVER.format("en"): wait})
                # Before the match, which would wait for a connection the load had taken.
                assert waiting_on_the_server(observer, role) == (1 + OWN, OWN), wait
                found = memory.match_sync(
                    source="Open the file", source_locale="en", target_locale="de"
                )
                seen.append([r.translation for r in found])
                holder.rollback()
                loader[0].join()
                assert failures == []
    finally:
        memory.close_sync()
    assert seen == [["Datei öffnen"]] * 3
    with psycopg.connect(admin_dsn) as conn:
        assert conn.execute("SELECT count(*) FROM translation_units").fetchone() == (4,)
