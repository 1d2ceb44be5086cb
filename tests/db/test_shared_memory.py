"""One memory used by many clients at once: loads beside matches, setups and migrations from
several processes, a server that goes away, and the same ranking in every run."""

import asyncio
import logging
import os
import re
import shutil
import socket
import tempfile
import threading

import psycopg
import pytest
from psycopg.conninfo import conninfo_to_dict, make_conninfo
from psycopg_pool import PoolTimeout
from test_identity import restore_version_2
from tm_documents import document

from pavix.db.connection import connect_sync
from pavix.db.load import bulk_indexes, partitions
from pavix.db.pools import borrowing
from pavix.db.reads import _unit_reads
from pavix.db.tables import schema

# Lock modes that never make a reader (ACCESS SHARE) wait.
READER_FRIENDLY = {
    "AccessShareLock",
    "RowShareLock",
    "RowExclusiveLock",
    "ShareUpdateExclusiveLock",
}

LOADER_LOCKS = """
SELECT DISTINCT l.mode
FROM pg_locks AS l JOIN pg_class AS c ON c.oid = l.relation
WHERE l.pid <> pg_backend_pid() AND l.granted
    AND (c.relname IN ('translation_units', 'unit_tags', 'segment_parts', 'unit_comments')
         OR c.relname LIKE 'tu\\_%' OR c.relname LIKE 'idx\\_%')
"""


def wait_for(event, thread):
    """Waits for an event a worker thread sets, failing if the thread ends first."""
    while not event.wait(0.05):
        assert thread.is_alive(), "the worker ended before it reported"


@pytest.mark.parametrize("partitioned", [True, False])
def test_a_match_returns_while_a_long_load_is_still_open(
    memory, fresh_dsn, monkeypatch, partitioned
):
    memory.setup_sync(partitioned)
    memory.load_sync(document([("k0", "Open the file", "Datei öffnen")]), progress=False)
    monkeypatch.setattr(bulk_indexes, "BULK_LOAD_ROWS", 10)  # the load ends with ANALYZE
    events, parked, release = [], threading.Event(), threading.Event()
    analyse = bulk_indexes.analyse_loaded_tables

    async def analyse_then_hold(conn, table):
        await analyse(conn, table)
        events.append("load parked before its commit")
        parked.set()
        await asyncio.to_thread(release.wait)

    monkeypatch.setattr(bulk_indexes, "analyse_loaded_tables", analyse_then_hold)
    units = [(f"k{i}", f"Open the file number {i}", f"Datei {i} öffnen") for i in range(40)]
    units.append(("k0", "Open the file", "Die Datei öffnen"))
    failures = []

    def load():
        try:
            memory.load_sync(document(units), progress=False, batch_size=7)
            events.append("load committed")
        except BaseException as error:  # reported to the test below
            failures.append(error)
            parked.set()

    loader = threading.Thread(target=load)
    # A reader that waited for a lock would fail here rather than hang the test.
    reader = connect_sync(make_conninfo(fresh_dsn, options="-c lock_timeout=30s"), min_size=1)
    try:
        loader.start()
        wait_for(parked, loader)
        assert not failures
        with psycopg.connect(fresh_dsn) as observer:
            modes = {row[0] for row in observer.execute(LOADER_LOCKS)}
        assert modes and modes <= READER_FRIENDLY
        found = reader.match_sync(source="Open the file", source_locale="en", target_locale="de")
        events.append("match returned")
        # The memory as it was before the load: its rows are not visible yet.
        assert [r.translation for r in found if r.kind == "exact"] == ["Datei öffnen"]
        release.set()
        loader.join()
        assert not failures
        after = reader.match_sync(source="Open the file", source_locale="en", target_locale="de")
        assert {r.translation for r in after if r.kind == "exact"} == {
            "Datei öffnen",
            "Die Datei öffnen",
        }
    finally:
        release.set()
        loader.join()
        reader.close_sync()
    assert events == ["load parked before its commit", "match returned", "load committed"]


READS_ON_OTHER_LOCALES = {
    "match": lambda m: [
        r.translation
        for r in m.match_sync(source="Open the file", source_locale="en", target_locale="de")
    ],
    "unit": lambda m: m.unit_sync("k0", source_locale="en", target_locale="de").target,
    "to_document": lambda m: [
        u.target for u in m.to_document_sync(source_locale="en", target_locale="de").data.values()
    ],
}

# What a test waits at most for a call that must end by itself: a detector of a hang, far
# beyond what the call takes on a loaded machine, not a measure of its time.
HANG_DETECTOR = 120.0

# The tables of the unit table (itself and its partitions) a session holds open for reading.
READ_LOCKS = """
SELECT c.relname FROM pg_locks AS l JOIN pg_class AS c ON c.oid = l.relation
WHERE l.pid = %s AND l.granted AND l.mode = 'AccessShareLock' AND c.relkind IN ('r', 'p')
    AND (c.relname = 'translation_units' OR c.relname LIKE 'tu\\_%%')
ORDER BY 1
"""
# The one session of the test's database with a transaction open and no statement running.
STREAM_BACKEND = """
SELECT pid FROM pg_stat_activity
WHERE datname = current_database() AND state = 'idle in transaction'
"""


class HeldStream:
    """A stream of the memory, opened on a thread of its own and held open (with the reads of
    its transaction) until released."""

    def __init__(self, memory, source_locale="en"):
        self.opened, self.release, self.failures = threading.Event(), threading.Event(), []
        self.thread = threading.Thread(target=asyncio.run, args=(self._hold(memory),))
        self.source_locale = source_locale

    async def _hold(self, memory):
        try:
            async with memory.stream(
                source_locale=self.source_locale, target_locale="de", batch_size=1
            ) as units:
                await units.__anext__()
                self.opened.set()
                await asyncio.to_thread(self.release.wait)
        except BaseException as error:  # reported to the test
            self.failures.append(error)
            self.opened.set()

    def __enter__(self):
        self.thread.start()
        wait_for(self.opened, self.thread)
        assert not self.failures
        return self

    def __exit__(self, *exc_info):
        self.release.set()
        self.thread.join()


FRENCH = document([("f0", "Ouvrir le fichier", "Datei öffnen")], "fr", "de")


def test_a_first_load_of_a_locale_finishes_inside_the_programs_own_open_stream(memory, fresh_dsn):
    memory.setup_sync()
    english = [("k0", "Open the file", "Datei öffnen"), ("k1", "Close", "Schließen")]
    memory.load_sync(document(english), progress=False)

    async def load_inside_the_stream():
        async with memory.stream(source_locale="en", target_locale="de", batch_size=1) as units:
            first = await units.__anext__()
            with psycopg.connect(fresh_dsn, autocommit=True) as observer:
                ((pid,),) = observer.execute(STREAM_BACKEND).fetchall()
                # The stream's read is open: it holds the unit table and its locale's partition.
                held = [name for (name,) in observer.execute(READ_LOCKS, (pid,))]
            stats = await asyncio.wait_for(memory.load(FRENCH, progress=False), HANG_DETECTOR)
            rest = [item async for item in units]
        return held, first, stats, rest

    held, first, stats, rest = asyncio.run(load_inside_the_stream())
    assert held[0] == "translation_units" and held[1].startswith("tu_en_")
    assert stats.units_written == 1
    assert [key for key, _ in [first, *rest]] == ["k0", "k1"]
    stored = memory.to_document_sync(source_locale="fr", target_locale="de")
    assert [u.source for u in stored.data.values()] == ["Ouvrir le fichier"]


@pytest.mark.parametrize("read", READS_ON_OTHER_LOCALES.values(), ids=READS_ON_OTHER_LOCALES)
def test_a_first_load_of_a_locale_commits_while_another_clients_stream_is_open(
    memory, fresh_dsn, read
):
    memory.setup_sync()
    memory.load_sync(document([("k0", "Open the file", "Datei öffnen")]), progress=False)
    # A reader that queued behind the partition's lock would fail here rather than hang.
    reader = connect_sync(make_conninfo(fresh_dsn, options="-c lock_timeout=30s"), min_size=1)
    try:
        with HeldStream(reader) as stream:
            memory.load_sync(FRENCH, progress=False)
            assert stream.thread.is_alive()  # the load committed with the stream open
            seen = read(reader)
    finally:
        reader.close_sync()
    assert not stream.failures
    assert "Datei öffnen" in str(seen)
    stored = memory.to_document_sync(source_locale="fr", target_locale="de")
    assert [u.source for u in stored.data.values()] == ["Ouvrir le fichier"]


def test_a_partition_that_cannot_be_attached_in_time_names_who_holds_its_locks(
    memory, fresh_dsn, sql, monkeypatch, log_lines
):
    """Attaching a partition locks the default partition, which a stream of a locale stored
    there (rows a client wrote without a partition) holds: the load gives up at its limit and
    names the stream's process; once the stream is closed, the load goes through."""
    memory.setup_sync()
    sql(
        "INSERT INTO translation_units (unit_key, source_text, source_match_text,"
        " placeholder_signature, source_locale, target_locale, target_text)"
        " VALUES ('x0', 'Bonjour', 'bonjour', '', 'xx', 'de', 'Hallo')"
    )
    monkeypatch.setattr(partitions, "LOCK_WAIT_SECONDS", 1.0)
    # An attach that waited for the lock without its limit would hang behind the stream: the
    # loader's statements are stopped long after the load's own limit instead.
    bounded = make_conninfo(fresh_dsn, options=f"-c statement_timeout={int(HANG_DETECTOR)}s")
    loader = connect_sync(bounded, min_size=1)
    with HeldStream(memory, source_locale="xx"):
        ((pid,),) = sql(STREAM_BACKEND)
        assert sql(READ_LOCKS, (pid,)) == [("translation_units",), ("tu_default",)]
        try:
            with pytest.raises(TimeoutError) as caught:
                loader.load_sync(FRENCH, progress=False)
        finally:
            loader.close_sync()
    name = schema.partition_name_for_locale("fr")
    assert str(caught.value).startswith(
        f"The first load of source locale 'fr' could not attach the locale's partition {name}"
        f" within 1 s; the locks it needs are held by process {pid} (AccessShareLock on"
        " tu_default; application -, idle in transaction: "
    )
    assert isinstance(caught.value.__cause__, psycopg.errors.LockNotAvailable)
    assert ("INFO", f"Partition {name} waits for locks other sessions hold") in log_lines
    assert sql("SELECT to_regclass(%s)", (name,)) == [(None,)]  # nothing of it is left
    memory.load_sync(FRENCH, progress=False)
    assert sql("SELECT count(*) FROM translation_units WHERE source_locale = 'fr'") == [(1,)]


def run_together(calls):
    """Runs the calls on threads of their own, released at once; returns their errors."""
    barrier = threading.Barrier(len(calls))
    errors = []

    def run(call):
        barrier.wait()
        try:
            call()
        except BaseException as error:  # collected for the assertion
            errors.append(error)

    threads = [threading.Thread(target=run, args=(call,)) for call in calls]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return errors


@pytest.mark.parametrize("clients", [2, 4])
@pytest.mark.parametrize("start", ["empty", "partitioned", "flat"])
def test_setups_from_several_clients_at_once_all_succeed(fresh_dsn, sql, clients, start):
    if start != "empty":
        restore_version_2(fresh_dsn, start)
        rows = sql("SELECT id, unit_key, target_text FROM translation_units ORDER BY id")
    handles = [connect_sync(fresh_dsn, min_size=1) for _ in range(clients)]
    try:
        errors = run_together([lambda h=h: h.setup_sync(start != "flat") for h in handles])
    finally:
        for handle in handles:
            handle.close_sync()
    assert errors == []
    assert sql("SELECT value FROM _pavix_meta WHERE key = 'schema_version'") == [
        (str(schema.CURRENT_VERSION),)
    ]
    if start != "empty":
        assert sql("SELECT id, unit_key, target_text FROM translation_units ORDER BY id") == rows
    indexes = {row[0] for row in sql("SELECT indexname FROM pg_indexes")}
    assert {"idx_tu_match_exact", "idx_tu_match_ice", "idx_tu_match_source_trgm"} <= indexes


def reads(handle):
    """What a reader sees of the version-2 memory, each statement run often enough for the
    client library to prepare it on the connection."""
    seen = []
    for _ in range(6):
        found = handle.match_sync(source="Hello", source_locale="en", target_locale="de")
        seen.append([(r.unit_id, r.kind, r.translation) for r in found])
        seen.append(sorted(handle.to_document_sync(source_locale="en", target_locale="de").data))
        seen.append(handle.unit_sync("k1", source_locale="en", target_locale="de").target)
        batch = handle.match_batch_sync(
            [{"source": "Hello", "source_locale": "en", "target_locale": "de"}]
        )
        seen.append([[(r.unit_id, r.translation) for r in results] for results in batch])
    return seen


@pytest.mark.parametrize("layout", ["partitioned", "flat"])
@pytest.mark.parametrize("pipeline", [True, False])
def test_readers_open_across_a_migration_keep_working(fresh_dsn, sql, layout, pipeline):
    restore_version_2(fresh_dsn, layout)
    readers = [connect_sync(fresh_dsn, min_size=1, pool_size=1, pipeline=pipeline) for _ in "ab"]
    try:
        before = [reads(reader) for reader in readers]
        migrating = connect_sync(fresh_dsn, min_size=1)
        try:
            migrating.setup_sync(layout == "partitioned")
        finally:
            migrating.close_sync()
        assert sql("SELECT value FROM _pavix_meta WHERE key = 'schema_version'") == [
            (str(schema.CURRENT_VERSION),)
        ]
        assert [reads(reader) for reader in readers] == before
    finally:
        for reader in readers:
            reader.close_sync()
    assert before[0][0]  # the version-2 memory answers the query


def stream_first(memory):
    async def first():
        async with memory.stream(source_locale="en", target_locale="de") as units:
            return await units.__anext__()

    return asyncio.run(first())


CALLS_ON_A_STOPPED_SERVER = {
    "match": lambda m: m.match_sync(source="Open", source_locale="en", target_locale="de"),
    "match_batch": lambda m: m.match_batch_sync(
        [{"source": "Open", "source_locale": "en", "target_locale": "de"}], progress=False
    ),
    "load": lambda m: m.load_sync(document([("j", "Close", "Schließen")]), progress=False),
    "setup": lambda m: m.setup_sync(),
    "to_document": lambda m: m.to_document_sync(source_locale="en", target_locale="de"),
    "unit": lambda m: m.unit_sync("k", source_locale="en"),
    "stream": stream_first,
}
# A call that waits for the table stops at the timeout; one that does not is far below it.
TIMEOUTS = {
    "lock_timeout": ("-c lock_timeout=300", "lock_timeout (300ms)", "lock timeout"),
    "statement_timeout": (
        "-c statement_timeout=300",
        "statement_timeout (300ms)",
        "statement timeout",
    ),
}


@pytest.mark.parametrize("timeout", TIMEOUTS.values(), ids=TIMEOUTS)
@pytest.mark.parametrize("call", CALLS_ON_A_STOPPED_SERVER.values(), ids=CALLS_ON_A_STOPPED_SERVER)
def test_a_call_stopped_by_its_timeout_gets_an_error_naming_it(memory, fresh_dsn, timeout, call):
    option, setting, words = timeout
    memory.setup_sync()
    memory.load_sync(document([("k", "Open", "Öffnen")]), progress=False)
    client = connect_sync(make_conninfo(fresh_dsn, options=option), min_size=1)
    try:
        with psycopg.connect(fresh_dsn) as holder:
            holder.execute("LOCK TABLE translation_units IN ACCESS EXCLUSIVE MODE")
            with pytest.raises(TimeoutError, match=re.escape(setting)) as caught:
                call(client)
            holder.rollback()
        assert f"canceling statement due to {words}" in str(caught.value)
        # The server's error is kept as the cause, whatever class the driver gave it.
        assert isinstance(caught.value.__cause__, psycopg.OperationalError)
        # The connection is usable again once the table is free.
        call(client)
    finally:
        client.close_sync()


class SocketProxy:
    """The server as a client sees it through a Unix socket of the test's own: stopping the
    proxy is the server going away (its socket gone, every connection cut)."""

    def __init__(self, server_dsn):
        params = conninfo_to_dict(server_dsn)
        host, port = params.get("host", "/tmp"), int(params.get("port", 5432))
        self._target = (
            (socket.AF_UNIX, f"{host}/.s.PGSQL.{port}")
            if host.startswith("/")
            else (socket.AF_INET, (host, port))
        )
        self.directory = tempfile.mkdtemp(prefix="pvx-")
        self.path = os.path.join(self.directory, ".s.PGSQL.5432")
        self._listener = socket.socket(socket.AF_UNIX)
        try:
            self._listener.bind(self.path)
            self._listener.listen()
        except BaseException:
            self._listener.close()
            shutil.rmtree(self.directory, ignore_errors=True)
            raise
        self._open = []
        self._lock = threading.Lock()
        threading.Thread(target=self._accept, daemon=True).start()

    def dsn(self, base):
        return make_conninfo(base, host=self.directory, port="5432")

    def _accept(self):
        while True:
            try:
                client, _ = self._listener.accept()
            except OSError:
                return
            server = socket.socket(self._target[0])
            server.connect(self._target[1])
            with self._lock:
                self._open += [client, server]
            for a, b in ((client, server), (server, client)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()

    @staticmethod
    def _pump(source, sink):
        try:
            while data := source.recv(65536):
                sink.sendall(data)
        except OSError:
            pass
        finally:
            for end in (source, sink):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def cut(self):
        """Cuts every connection made so far, as a crash of the server would; new ones are
        made as before."""
        with self._lock:
            ends, self._open = self._open, []
        for end in ends:
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            end.close()

    def stop(self):
        if self._listener.fileno() < 0:
            return
        self._listener.shutdown(socket.SHUT_RDWR)
        self._listener.close()
        os.unlink(self.path)
        self.cut()


@pytest.fixture
def proxy(server_dsn):
    made = SocketProxy(server_dsn)
    try:
        yield made
    finally:
        try:
            made.stop()
        finally:
            shutil.rmtree(made.directory, ignore_errors=True)


# The caller's limit on a borrow: one a loaded machine meets when the server is there, and
# what a call waits before it asks a server that has gone away for its reason.
BORROW_LIMIT = 5.0


@pytest.mark.parametrize("call", CALLS_ON_A_STOPPED_SERVER.values(), ids=CALLS_ON_A_STOPPED_SERVER)
def test_a_server_that_went_away_gives_a_pavix_error_with_its_reason(fresh_dsn, proxy, call):
    # The server's reason is what the error must carry, not the pool's timeout.
    memory = connect_sync(proxy.dsn(fresh_dsn), min_size=1, timeout=BORROW_LIMIT)
    try:
        memory.setup_sync()
        memory.load_sync(document([("k", "Open", "Öffnen")]), progress=False)
        proxy.stop()
        with pytest.raises(ConnectionError) as caught:
            call(memory)
    finally:
        memory.close_sync()
    assert not isinstance(caught.value, PoolTimeout)
    # The driver's error is chained, not the pool's.
    assert isinstance(caught.value.__cause__, psycopg.OperationalError)
    assert caught.value.__suppress_context__
    message = str(caught.value)
    assert message.startswith("The translation memory's server cannot be reached (pool 'pavix-")
    assert "No such file or directory" in message  # the server's socket is gone


# Each call, held on a lock of the memory's (the schema's for setup, the unit table's for the
# rest) so that the server or the network can end its connection in the middle of it.
HOLD_THE_MEMORY = (
    "SELECT pg_advisory_xact_lock(hashtextextended('pavix translation memory schema', 0))",
    "LOCK TABLE translation_units IN ACCESS EXCLUSIVE MODE",
)
# The call's statement, found by the server's activity view: running, waiting for a lock.
RUNNING_AND_WAITING = """
SELECT pid FROM pg_stat_activity
WHERE datname = current_database() AND pid <> pg_backend_pid() AND pid <> %s
    AND state = 'active' AND wait_event_type = 'Lock'
"""
LOST = (
    "The translation memory's server ended the connection during the call (pool 'pavix-writer'): "
)
ENDINGS = {
    # What a restart (or an administrator) does to every session: the server ends it.
    "ended by the server": (
        lambda observer, pid, proxy: observer.execute("SELECT pg_terminate_backend(%s)", (pid,)),
        LOST,
        "terminating connection due to administrator command",
        psycopg.errors.AdminShutdown,
    ),
    # A crash, or the network between: the connection is cut without a word.
    "cut": (
        lambda observer, pid, proxy: proxy.cut(),
        LOST,
        "server closed the connection",
        psycopg.OperationalError,
    ),
    # What an administrator, a pooler or a watchdog does to a statement: the server cancels it.
    "cancelled": (
        lambda observer, pid, proxy: observer.execute("SELECT pg_cancel_backend(%s)", (pid,)),
        "The translation memory's server cancelled the call's statement (pool 'pavix-writer'): ",
        "canceling statement due to user request",
        psycopg.errors.QueryCanceled,
    ),
}


@pytest.mark.parametrize("ending", ENDINGS.values(), ids=ENDINGS)
@pytest.mark.parametrize("call", CALLS_ON_A_STOPPED_SERVER.values(), ids=CALLS_ON_A_STOPPED_SERVER)
def test_a_call_its_server_ends_or_cancels_gives_a_pavix_error_and_the_next_call_works(
    fresh_dsn, proxy, call, ending
):
    end_it, prefix, reason, cause = ending
    memory = connect_sync(proxy.dsn(fresh_dsn), min_size=1, timeout=BORROW_LIMIT)
    try:
        memory.setup_sync()
        memory.load_sync(document([("k", "Open", "Öffnen")]), progress=False)
        failures = []

        def run():
            try:
                call(memory)
            except BaseException as error:  # reported to the test below
                failures.append(error)

        worker = threading.Thread(target=run)
        with (
            psycopg.connect(fresh_dsn) as holder,
            psycopg.connect(fresh_dsn, autocommit=True) as observer,
        ):
            for statement in HOLD_THE_MEMORY:
                holder.execute(statement)
            worker.start()
            running = None
            while running is None:
                assert worker.is_alive(), failures
                held_by = (holder.info.backend_pid,)
                running = observer.execute(RUNNING_AND_WAITING, held_by).fetchone()
            end_it(observer, running[0], proxy)
            worker.join()
            holder.rollback()
        (error,) = failures
        assert isinstance(error, ConnectionError), error
        assert str(error).startswith(prefix) and reason in str(error)
        # The server's error is kept as the cause.
        assert isinstance(error.__cause__, cause)
        call(memory)  # the pool replaced the connection, or rolled it back
    finally:
        memory.close_sync()


OTHER_SESSIONS_ENDED = """
SELECT pg_terminate_backend(pid, 60000) FROM pg_stat_activity
WHERE datname = current_database() AND pid <> pg_backend_pid()
"""


def test_a_read_whose_server_ends_the_session_before_it_commits_gives_a_pavix_error(
    memory, fresh_dsn, monkeypatch
):
    """The server ends every session of the memory (a restart) just as a read has fetched its
    rows, before its transaction commits: the read raises pavix's ConnectionError with the
    server's words, and the next read works."""
    memory.setup_sync()
    memory.load_sync(document([("k", "Open", "Öffnen")]), progress=False)
    native, ended = _unit_reads._db, []

    class SessionsEndAfterTheFetch:
        def __getattr__(self, name):
            return getattr(native, name)

        def unit_fetch_rows(self, rows):
            if not ended:
                with psycopg.connect(fresh_dsn, autocommit=True) as observer:
                    ended.extend(observer.execute(OTHER_SESSIONS_ENDED).fetchall())
            return native.unit_fetch_rows(rows)

    monkeypatch.setattr(_unit_reads, "_db", SessionsEndAfterTheFetch())
    with pytest.raises(ConnectionError) as caught:
        memory.to_document_sync(source_locale="en", target_locale="de")
    assert ended and all(done for (done,) in ended)
    assert str(caught.value).startswith(LOST)
    assert isinstance(caught.value.__cause__, psycopg.OperationalError)
    assert sorted(memory.to_document_sync(source_locale="en", target_locale="de").data) == ["k"]


def test_connecting_to_a_stopped_server_fails_at_once_with_its_reason(fresh_dsn, proxy):
    proxy.stop()
    with pytest.raises(ConnectionError, match="No such file or directory") as caught:
        connect_sync(proxy.dsn(fresh_dsn), timeout=30.0)
    assert str(caught.value).startswith("Failed to open connection pool 'pavix-writer'")


@pytest.fixture
def silent_server():
    """A socket that takes connections and never answers: a server that hangs."""
    directory = tempfile.mkdtemp(prefix="pvx-")
    listener = socket.socket(socket.AF_UNIX)
    try:
        listener.bind(os.path.join(directory, ".s.PGSQL.5432"))
        listener.listen(16)
        yield directory
    finally:
        listener.close()
        shutil.rmtree(directory, ignore_errors=True)


def test_a_server_that_never_answers_fails_within_the_callers_limit(server_dsn, silent_server):
    uri = make_conninfo(server_dsn, host=silent_server, port="5432")
    with pytest.raises(ConnectionError, match="timeout expired") as caught:
        connect_sync(uri, timeout=1.0)
    assert str(caught.value).startswith("Failed to open connection pool 'pavix-writer'")


@pytest.mark.parametrize(
    ("conninfo", "timeout", "seconds"),
    [
        ("dbname=x", 1.0, 2),  # libpq counts whole seconds, two at least
        ("dbname=x", 7.9, 7),
        ("dbname=x connect_timeout=3", 30.0, 3),  # the connection string's, when shorter
        ("dbname=x connect_timeout=60", 5.0, 5),
        ("dbname=x connect_timeout=0", 5.0, 5),  # 0 is libpq's "no limit"
    ],
)
def test_one_connection_attempt_is_bounded_by_the_shorter_limit(conninfo, timeout, seconds):
    assert borrowing.connect_seconds(conninfo, timeout) == seconds


PASSWORDS = ["Zq9 Kx7=Wm4", "Zq9'Kx7\"Wm4 Pv2", "Zq9\\Kx7 = 'Wm4'", "Zq9=Kx7=Wm4 '"]


def fragments(password):
    return re.findall(r"[A-Za-z0-9]{3}", password)


@pytest.fixture
def every_log_line():
    """Records of every logger (the package's, the client library's and its pool's)."""

    class Collect(logging.Handler):
        def __init__(self):
            super().__init__(logging.DEBUG)
            self.lines = []

        def emit(self, record):
            text = record.getMessage()
            if record.exc_info:
                text += "\n" + logging.Formatter().formatException(record.exc_info)
            self.lines.append(text)

    handler = Collect()
    root = logging.getLogger()
    names = ("pavix", "psycopg", "psycopg.pool")
    levels = {name: logging.getLogger(name).level for name in names}
    root.addHandler(handler)
    for name in names:
        logging.getLogger(name).setLevel(logging.DEBUG)
    logging.getLogger("pavix").addHandler(handler)  # the package logger does not propagate
    yield handler.lines
    logging.getLogger("pavix").removeHandler(handler)
    root.removeHandler(handler)
    for name, level in levels.items():
        logging.getLogger(name).setLevel(level)


def quoted(value):
    return "'" + value.replace("\\", "\\\\").replace("'", "\\'") + "'"


def bad_strings(base, password):
    """Connection strings that carry the password and cannot be used, and how they reach
    connect."""
    params = conninfo_to_dict(base)
    params.pop("password", None)
    written = " ".join(f"{key}={quoted(value)}" for key, value in params.items())
    return {
        "unquoted in keyword form": (f"{written} password={password}", {}),
        "dangling after it": (f"{written} password={quoted(password)} dangling", {}),
        "raw in a URI": (f"postgresql://user:{password}@/db%zz?host=/nowhere", {}),
        "given, server absent": (
            make_conninfo(base, host="/nonexistent-pavix"),
            {"password": password},
        ),
        "factory, server absent": (
            make_conninfo(base, host="/nonexistent-pavix"),
            {"password_factory": lambda: password},
        ),
    }


@pytest.mark.parametrize("password", PASSWORDS)
@pytest.mark.parametrize(
    "case",
    [
        "unquoted in keyword form",
        "dangling after it",
        "raw in a URI",
        "given, server absent",
        "factory, server absent",
    ],
)
def test_no_part_of_a_password_reaches_an_error_or_a_log_line(
    server_dsn, every_log_line, password, case
):
    uri, extra = bad_strings(server_dsn, password)[case]
    with pytest.raises((ValueError, ConnectionError)) as caught:
        connect_sync(uri, reader_uri=uri, timeout=2.0, **extra)
    texts = [str(caught.value), *every_log_line]
    for text in texts:
        for fragment in fragments(password):
            assert fragment not in text, (fragment, text)


TIED = [
    ("k1", "save the file", "speichere die Datei"),
    ("k2", "Save the file", "Datei speichern"),
    ("k3", "SAVE THE FILE", "DATEI SPEICHERN"),
    ("k4", "Save  the  file", "Datei sichern"),
    ("k5", "Save the files", "Dateien speichern"),
    ("k6", "Save the filez", "Dateyen speichern"),
]


def test_equal_scores_rank_the_same_way_in_every_run(memory, sql):
    memory.setup_sync()
    orders = set()
    for _ in range(20):
        sql("TRUNCATE translation_units CASCADE")
        memory.load_sync(document(TIED), progress=False)
        found = memory.match_sync(
            source="Save the file", source_locale="en", target_locale="de", limit=10, threshold=0.3
        )
        orders.add(tuple((r.unit_id, r.kind, r.score) for r in found))
    (order,) = orders
    exact = [key for key, kind, _ in order if kind == "exact"]
    # The source as the query wrote it first; then the rows in their fixed order (the unit key
    # is the first field that tells these apart, compared byte by byte, descending).
    assert exact == ["k2", "k4", "k3", "k1"]
    fuzzy = [(key, score) for key, kind, score in order if kind == "fuzzy"]
    assert [key for key, _ in fuzzy] == ["k6", "k5"] and fuzzy[0][1] == fuzzy[1][1]


def test_the_exact_case_source_leads_even_beyond_the_first_page(memory):
    """Many case-folded equals of the query, one written as the query writes it: it is found
    first although the first page of candidates could hold only the others."""
    memory.setup_sync()
    units = [
        (f"k{i:03}", "SAVE THE FILE" if i % 2 else "save the file", f"t{i}") for i in range(60)
    ]
    units.append(("a-exact", "Save the file", "Datei speichern"))
    memory.load_sync(document(units), progress=False)
    found = memory.match_sync(
        source="Save the file", source_locale="en", target_locale="de", limit=1
    )
    assert [(r.unit_id, r.translation) for r in found] == [("a-exact", "Datei speichern")]
