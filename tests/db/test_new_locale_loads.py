"""First loads of new source locales while other clients' loads write: a new locale's
partition can be attached only while no load writes, so its load waits for the loads before
it (the server's lock list shows it blocked by them), never fails for them, and every load
succeeds with each unit stored once, in its locale's partition."""

import asyncio
import threading

import psycopg
from test_concurrent_loads import HANG_DETECTOR
from tm_documents import document

from pavix.data.structure import StreamingStructure
from pavix.db.connection import connect, connect_sync
from pavix.db.load import partitions
from pavix.db.tables import schema

NEW_LOCALES = ["fr", "it", "es", "pt-BR"]
TASKS = 16
# Units every load of a locale brings (stored once per locale), and units of each load's own.
SHARED_UNITS = 300
OWN_UNITS = 200

# Sessions waiting for an advisory lock that the given session's locks block.
BLOCKED_BY = """
SELECT count(DISTINCT l.pid) FROM pg_locks AS l
WHERE NOT l.granted AND l.locktype = 'advisory' AND %s = ANY(pg_blocking_pids(l.pid))
"""
# Whether the given session holds a lock on the default partition (a load writing rows does).
HOLDS_DEFAULT = """
SELECT EXISTS (
    SELECT FROM pg_locks AS l JOIN pg_class AS c ON c.oid = l.relation
    WHERE l.pid = %s AND l.granted AND c.relname = 'tu_default'
)
"""
OPEN_LOAD = """
SELECT pid FROM pg_stat_activity
WHERE datname = current_database() AND state = 'idle in transaction'
"""


def locale_document(task):
    locale = NEW_LOCALES[task % len(NEW_LOCALES)]
    shared = [
        (f"s{n}", f"Shared message {n} of {locale}", f"Geteilt {n}") for n in range(SHARED_UNITS)
    ]
    own = [
        (f"t{task}_{n}", f"Message {n} of load {task}", f"Meldung {n}") for n in range(OWN_UNITS)
    ]
    return document(shared + own, source_locale=locale)


class OpenLoad:
    """Another client's load of a locale that has its partition, held open on a thread of its
    own after it has written rows: its items stop until released."""

    def __init__(self, dsn):
        self.handle = connect_sync(dsn, min_size=1)
        self.handle.setup_sync()
        self.handle.load_sync(document([("e0", "Open", "Öffnen")]), progress=False)
        self.released, self.failures, self.stats = threading.Event(), [], []
        self.thread = threading.Thread(target=self._load)

    def _items(self):
        for n in range(40):
            yield f"e{n}", document([("x", f"Open load message {n}", f"Offen {n}")]).data["x"]
        self.released.wait()

    def _load(self):
        streamed = StreamingStructure(source_locale="en", target_locale="de", items=self._items())
        try:
            self.stats.append(self.handle.load_sync(streamed, progress=False, batch_size=4))
        except BaseException as error:  # reported to the test
            self.failures.append(error)

    def start(self, observer):
        """Starts the load and returns its session once it holds the default partition."""
        self.thread.start()
        while self.thread.is_alive():
            rows = observer.execute(OPEN_LOAD).fetchall()
            if rows and observer.execute(HOLDS_DEFAULT, (rows[0][0],)).fetchone()[0]:
                return rows[0][0]
        raise AssertionError(f"the open load ended first: {self.failures}")

    def close(self):
        self.released.set()
        self.thread.join()
        self.handle.close_sync()


def test_first_loads_of_four_new_locales_wait_for_a_writing_load_and_all_succeed(
    fresh_dsn, sql, monkeypatch
):
    # Waits for the loads' turn are no part of this limit: only waits for readers' locks.
    monkeypatch.setattr(partitions, "LOCK_WAIT_SECONDS", 2.0)
    open_load = OpenLoad(fresh_dsn)
    with psycopg.connect(fresh_dsn, autocommit=True) as observer:
        try:
            holder = open_load.start(observer)

            async def loads():
                handles = [await connect(fresh_dsn, min_size=1) for _ in range(2)]
                try:
                    tasks = [
                        asyncio.create_task(
                            handles[task % 2].load(locale_document(task), progress=False)
                        )
                        for task in range(TASKS)
                    ]
                    # Each new locale's first load waits behind the open load, never past it.
                    blocked = 0
                    while blocked < len(NEW_LOCALES) and not any(t.done() for t in tasks):
                        blocked = await asyncio.to_thread(
                            lambda: observer.execute(BLOCKED_BY, (holder,)).fetchone()[0]
                        )
                    open_load.released.set()
                    done = await asyncio.wait_for(
                        asyncio.gather(*tasks, return_exceptions=True), HANG_DETECTOR
                    )
                    return blocked, done
                finally:
                    for handle in handles:
                        await handle.close()

            blocked, done = asyncio.run(loads())
        finally:
            open_load.close()
    assert [type(result).__name__ for result in done] == ["LoadStats"] * TASKS, done
    assert blocked == len(NEW_LOCALES)
    assert not open_load.failures and open_load.stats[0].units_read == 40
    per_load = SHARED_UNITS + OWN_UNITS
    assert [stats.units_read for stats in done] == [per_load] * TASKS
    loads_per_locale = TASKS // len(NEW_LOCALES)
    # Each unit once, in its locale's own partition.
    expected = sorted(
        (schema.partition_name_for_locale(locale), SHARED_UNITS + loads_per_locale * OWN_UNITS)
        for locale in NEW_LOCALES
    )
    assert (
        sql(
            "SELECT tableoid::regclass::text, count(*) FROM translation_units"
            " WHERE source_locale <> 'en' GROUP BY 1 ORDER BY 1"
        )
        == expected
    )
    assert sql(
        "SELECT count(*) FROM (SELECT source_locale, source_text, target_text"
        " FROM translation_units GROUP BY 1, 2, 3 HAVING count(*) > 1) AS twice"
    ) == [(0,)]
    assert sql("SELECT count(*) FROM translation_units WHERE source_locale = 'en'") == [(41,)]
