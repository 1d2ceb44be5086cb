"""A memory whose server has gone away is said at once and quietly: a call on an open handle
whose server was stopped, and a connect to a folder where no server runs, raise pavix's
ConnectionError naming the server's address and its reason, long before the pool's timeout,
with nothing on the caller's stderr. The server is a cluster of the test's own, since the test
stops it."""

import asyncio
import collections
import contextlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap

import psycopg
import pytest
from psycopg_pool import pool_async
from test_shared_memory import proxy  # noqa: F401 (a fixture)

from pavix.db.calls import handle_calls
from pavix.db.connection import connect, connect_sync
from pavix.db.pools import memory_pool
from pavix.db.tables import stored_version

PG_BIN = os.environ.get("PAVIX_PG_BIN", "/usr/lib/postgresql/15/bin")
# Far beyond what a call that fails at once takes on a loaded machine, and far short of the
# pool timeout the program gives its handle: a call that waits for the pool fails the test.
HANG_DETECTOR = 120.0
POOL_TIMEOUT = 600.0


def as_owner(command):
    """The server refuses to run as root: under root the cluster belongs to "postgres"."""
    return ["runuser", "-u", "postgres", "--", *command] if os.getuid() == 0 else command


@pytest.fixture
def own_cluster():
    """A throwaway cluster on a Unix socket in a folder of its own; yields (folder, stop)."""
    if not os.path.exists(os.path.join(PG_BIN, "initdb")):
        if os.environ.get("CI"):
            pytest.fail(f"no PostgreSQL binaries in {PG_BIN}")
        pytest.skip(f"no PostgreSQL binaries in {PG_BIN} (set PAVIX_PG_BIN)")
    folder = tempfile.mkdtemp(prefix="pvx-gone-")
    if os.getuid() == 0:
        shutil.chown(folder, "postgres")
    data = os.path.join(folder, "data")
    subprocess.run(
        as_owner([f"{PG_BIN}/initdb", "-D", data, "-U", "postgres", "--auth=trust"]),
        check=True,
        capture_output=True,
    )
    options = f"-c listen_addresses='' -k {folder} -p 5432 -c fsync=off"
    control = [f"{PG_BIN}/pg_ctl", "-D", data, "-w"]
    subprocess.run(
        as_owner([*control, "-l", os.path.join(folder, "log"), "-o", options, "start"]),
        check=True,
        capture_output=True,
    )

    def stop():
        subprocess.run(as_owner([*control, "-m", "fast", "stop"]), capture_output=True)

    try:
        yield folder, stop
    finally:
        stop()
        shutil.rmtree(folder, ignore_errors=True)


# Opens a handle (setup and one load), says so, waits for the test to stop the server, then
# makes the call named on its command line and prints what it raised.
PROGRAM = textwrap.dedent(
    """
    import json, sys
    sys.path.insert(0, sys.argv[3])
    from tm_documents import document
    from pavix.db.connection import connect_sync

    folder, call, timeout = sys.argv[1], sys.argv[2], float(sys.argv[4])

    def outcome(run):
        try:
            run()
        except BaseException as error:
            cause = error.__cause__
            return {"class": type(error).__name__, "message": str(error),
                    "cause": type(cause).__module__ + "." + type(cause).__name__}
        return {"class": None}

    uri = f"host={folder} port=5432 user=postgres dbname=postgres"
    if call == "connect_sync":
        print(json.dumps(outcome(lambda: connect_sync(uri, timeout=timeout))))
        sys.exit(0)
    if call == "load_in_flight":
        # A streamed load whose source waits, with its first batches stored, for the test to
        # stop the server: the load's own connection dies under it.
        # What the pool logs of it is judged with the memory's filter of the driver's
        # records lifted: the pool's own replacement of the dead connection logs nothing.
        import logging
        from pavix.data.structure import StreamingStructure
        from pavix.db.calls import driver_records

        pool_records = []

        class PoolRecords(logging.Handler):
            def emit(self, record):
                if record.name.startswith("psycopg.pool"):
                    pool_records.append(f"{record.levelname} {record.getMessage()}")

        logging.getLogger("psycopg.pool").addHandler(PoolRecords(logging.WARNING))
        memory = connect_sync(uri, timeout=timeout, pool_size=1, min_size=1)
        memory.setup_sync()
        for driver_logger in driver_records._driver_loggers():
            driver_logger.removeFilter(driver_records._FILTER)

        def units():
            for number in range(8):
                if number == 4:
                    print("ready", flush=True)
                    sys.stdin.readline()
                yield f"k{number}", document([("k", f"Open {number}", "Öffnen")]).data["k"]

        streamed = StreamingStructure(source_locale="en", target_locale="de", items=units())
        load = lambda: memory.load_sync(streamed, batch_size=1, progress=False)
        done = outcome(load)
        handed_back_broken = memory._pools.writer.get_stats().get("returns_bad", 0)
        print(json.dumps([done, pool_records, handed_back_broken]), flush=True)
        memory.close_sync()
        sys.exit(0)
    # One connection: the second call finds none idle and waits for the pool to make one.
    memory = connect_sync(uri, timeout=timeout, pool_size=1, min_size=1)
    memory.setup_sync()
    memory.load_sync(document([("k", "Open", "Öffnen")]), progress=False)
    print("ready", flush=True)
    sys.stdin.readline()
    CALLS = {
        "match_sync": lambda: memory.match_sync(
            source="Open", source_locale="en", target_locale="de"),
        "load_sync": lambda: memory.load_sync(document([("j", "Close", "Schließen")]),
                                              progress=False),
        "to_document_sync": lambda: memory.to_document_sync(
            source_locale="en", target_locale="de"),
    }
    print(json.dumps([outcome(CALLS[call]), outcome(CALLS[call])]), flush=True)
    memory.close_sync()
    """
)


def run_program(folder, call, stop=None):
    """Runs the program and returns its outcomes and its stderr; a program that outlives the
    hang detector fails the test."""
    child = subprocess.Popen(
        [sys.executable, "-c", PROGRAM, folder, call, os.path.dirname(__file__), str(POOL_TIMEOUT)],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        stderr=subprocess.PIPE,
        text=True,
    )
    try:
        if stop is not None:
            # The package's log lines come first, on stdout.
            for line in child.stdout:
                if line == "ready\n":
                    break
            else:
                pytest.fail(child.stderr.read())
            stop()
            child.stdin.write("go\n")
            child.stdin.flush()
        out, err = child.communicate(timeout=HANG_DETECTOR)
    except subprocess.TimeoutExpired:
        child.kill()
        out, err = child.communicate()
        pytest.fail(f"the call waited for the pool instead of failing at once: {out}{err}")
    assert child.returncode == 0, err
    (printed,) = [line for line in out.splitlines() if line[:1] in "[{"]
    return json.loads(printed), err


def expect_unreachable(outcome, folder, pool, cause="psycopg.OperationalError"):
    assert outcome["class"] == "ConnectionError"
    assert outcome["message"].startswith(pool)
    # The address, and libpq's reason: the server's socket is gone.
    assert f'"{folder}/.s.PGSQL.5432"' in outcome["message"]
    assert "No such file or directory" in outcome["message"]
    assert outcome["cause"] == cause


@pytest.mark.parametrize("call", ["match_sync", "load_sync", "to_document_sync"])
def test_a_call_on_a_handle_whose_server_stopped_fails_at_once_and_quietly(own_cluster, call):
    folder, stop = own_cluster
    outcomes, err = run_program(folder, call, stop)
    pool = "The translation memory's server cannot be reached (pool 'pavix-"
    # The first call finds its idle connection dead, the second waits for the pool to make
    # one: each fails as soon as the server cannot be reached.
    for outcome in outcomes:
        expect_unreachable(outcome, folder, pool)
    assert err == ""


def test_connecting_to_a_folder_without_a_server_fails_at_once_and_quietly():
    folder = tempfile.mkdtemp(prefix="pvx-none-")
    try:
        (outcome, err) = run_program(folder, "connect_sync")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    # A handle that could not be opened says the server's reason, without a cause.
    expect_unreachable(
        outcome, folder, "Failed to open connection pool 'pavix-writer'", "builtins.NoneType"
    )
    assert err == ""


# What became of the server while the handle's connections sat idle, and what the next call
# gives: every idle connection is dead either way.
IDLE_CONNECTIONS_DEAD = {
    # The server is gone: the borrow fails with its reason.
    "server gone": (
        lambda socket_proxy: socket_proxy.stop(),
        lambda: pytest.raises(ConnectionError, match="No such file or directory"),
    ),
    # The server restarted (the connections cut, new ones taken): the borrow takes a new one.
    "server back": (lambda socket_proxy: socket_proxy.cut(), contextlib.nullcontext),
}


@pytest.mark.parametrize(
    ("end", "outcome"), IDLE_CONNECTIONS_DEAD.values(), ids=IDLE_CONNECTIONS_DEAD
)
def test_a_borrow_meets_its_dead_connections_without_pausing(
    fresh_dsn,
    proxy,  # noqa: F811
    monkeypatch,
    end,
    outcome,
):
    """Every idle connection of the handle is dead: after the first, the borrow asks the
    server directly, and fails with its reason or takes the next connection at once, instead
    of pausing before it tries each of the others. (The proxy's socket stands for the
    server's: the shared server runs on.)"""
    memory = connect_sync(proxy.dsn(fresh_dsn), pool_size=3, min_size=3, timeout=POOL_TIMEOUT)
    pauses = []
    try:
        memory.setup_sync()
        writer = memory._pools.writer
        # The pool has made its three connections (it says so as it fills, on its own loop),
        # and they all sit idle: the borrow below meets each of them dead.
        filled = handle_calls.sync_loop(memory._pools).loop
        asyncio.run_coroutine_threadsafe(writer.wait(HANG_DETECTOR), filled).result()
        idle = writer.get_stats()["pool_available"]
        assert idle == 3, f"the pool holds {idle} idle connections, not its 3"
        original = pool_async.asleep

        async def noted(delay):
            pauses.append(delay)
            await original(delay)

        monkeypatch.setattr(pool_async, "asleep", noted)
        end(proxy)
        with outcome():
            assert memory.to_document_sync(source_locale="en", target_locale="de").data == {}
    finally:
        memory.close_sync()
    assert [pause for pause in pauses if pause > 0] == []


def test_a_load_whose_server_stops_under_it_fails_quietly(own_cluster):
    """The load's connection dies in the middle of its transaction: the load says so with the
    server's words, and the pool replaces the dead connection without a warning on stderr."""
    folder, stop = own_cluster
    (outcome, pool_records, handed_back_broken), err = run_program(folder, "load_in_flight", stop)
    # The pool met the dead connection as the load gave it back, and said nothing of it.
    assert (handed_back_broken, pool_records) == (1, [])
    assert outcome["class"] == "ConnectionError"
    assert "server ended the connection during the call" in outcome["message"]
    assert "terminating connection due to administrator command" in outcome["message"]
    assert outcome["cause"] == "psycopg.errors.AdminShutdown"
    assert err == ""


def test_borrowers_that_find_the_server_gone_share_one_attempt_to_reach_it(fresh_dsn, monkeypatch):
    """Every borrower finds its connection dead at once: the pool asks the server once for all
    of them, so it never holds more than one connection beyond its bound."""
    borrowers = 6
    checked, attempts = [], []

    async def run():
        every_borrower_checked = asyncio.Event()

        async def dead(conn):
            # Every borrower has asked, and found its connection dead, before any attempt.
            checked.append(conn)
            if len(checked) == borrowers:
                every_borrower_checked.set()
            await every_borrower_checked.wait()
            raise psycopg.OperationalError("the connection is dead")

        async def gone(conninfo, timeout):
            attempts.append(conninfo)
            await asyncio.sleep(0)  # the others come upon the attempt running
            raise OSError("the server is gone")

        memory = await connect(fresh_dsn, pool_size=borrowers, min_size=borrowers)
        try:
            await memory.setup()
            await memory._pools.writer.wait(HANG_DETECTOR)
            monkeypatch.setattr(stored_version, "read_as_lent", dead)
            monkeypatch.setattr(memory_pool, "probe_server", gone)
            calls = [
                memory.to_document(source_locale="en", target_locale="de") for _ in range(borrowers)
            ]
            return await asyncio.gather(*calls, return_exceptions=True)
        finally:
            monkeypatch.undo()
            await memory.close()

    outcomes = asyncio.run(run())
    assert [(type(o), str(o).endswith("the server is gone")) for o in outcomes] == [
        (ConnectionError, True)
    ] * borrowers
    assert (len(checked), len(attempts)) == (borrowers, 1)


async def _one_read_before_and_one_after(memory, attempt_began):
    """Two reads of ``memory``, the second asked once ``attempt_began`` is set (an attempt
    begun while the server was away), each run to its end."""
    first = asyncio.ensure_future(memory.to_document(source_locale="en", target_locale="de"))
    await attempt_began.wait()
    second = memory.to_document(source_locale="en", target_locale="de")
    return await asyncio.gather(first, second, return_exceptions=True)


def _first_failed_and_second_served(failed, served):
    assert isinstance(failed, ConnectionError) and str(failed).endswith("the server is gone")
    assert served.data == {}


def test_a_borrower_is_not_failed_by_an_attempt_to_reach_the_server_begun_before_it_asked(
    fresh_dsn, monkeypatch
):
    """A borrower found its connection dead and began an attempt to reach the server while the
    server was away; a second borrower asked after that, found its connection dead too, and
    came upon that attempt still running. The attempt fails the first borrower, but says
    nothing of the server as the second found it (it may be back): the second shares the
    next attempt, which reaches the server, and is served."""
    checks, attempts, asked = [], [], []

    async def run():
        first_attempt_began, second_borrower_asked = asyncio.Event(), asyncio.Event()
        real_check = stored_version.read_as_lent

        async def check(conn):
            checks.append(conn)
            if len(checks) <= 2:  # each borrower's first connection is dead
                raise psycopg.OperationalError("the connection is dead")
            await real_check(conn)

        async def reach(conninfo, timeout):
            attempts.append(conninfo)
            if len(attempts) == 1:  # begun while the server was away
                first_attempt_began.set()
                await second_borrower_asked.wait()
                raise OSError("the server is gone")

        memory = await connect(fresh_dsn, pool_size=4, min_size=4)
        try:
            await memory.setup()
            writer = memory._pools.writer
            await writer.wait(HANG_DETECTOR)
            shared_attempt = writer.probe

            async def noted_probe():
                asked.append(len(attempts))
                if len(asked) == 2:
                    second_borrower_asked.set()
                await shared_attempt()

            monkeypatch.setattr(stored_version, "read_as_lent", check)
            monkeypatch.setattr(memory_pool, "probe_server", reach)
            monkeypatch.setattr(writer, "probe", noted_probe)
            return await _one_read_before_and_one_after(memory, first_attempt_began)
        finally:
            monkeypatch.undo()
            await memory.close()

    _first_failed_and_second_served(*asyncio.run(run()))
    # The first borrower asked before any attempt; the second came upon the first running,
    # then made a second one.
    assert (asked, len(attempts)) == ([0, 1], 2)


def test_a_waiting_borrower_is_not_failed_by_a_connection_attempt_begun_before_it_asked(
    fresh_dsn, monkeypatch
):
    """Every connection is taken: a borrower waits, and the pool's attempt to make one more
    begins while the server is away; a second borrower begins waiting after that. The failed
    attempt fails the first borrower only: the pool tries once more for the second, which
    reaches the server, and the second is served."""
    attempts = []

    async def run():
        first_attempt_began, second_waiting = asyncio.Event(), asyncio.Event()
        real_connect = pool_async.AsyncConnectionPool._connect

        async def connect_attempt(pool, timeout=None):
            attempts.append(len(pool._waiting))
            if len(attempts) == 1:  # begun while the server was away
                first_attempt_began.set()
                await second_waiting.wait()
                raise psycopg.OperationalError("the server is gone")
            return await real_connect(pool, timeout)

        class NotedWaiting(collections.deque):
            def append(self, client):
                super().append(client)
                if len(self) == 2:
                    second_waiting.set()

        memory = await connect(fresh_dsn, pool_size=4, min_size=1)
        writer = memory._pools.writer
        held = []
        try:
            await memory.setup()
            await writer.wait(HANG_DETECTOR)
            while writer.get_stats()["pool_available"]:
                held.append(await writer.getconn())
            assert len(held) < 4, "the pool holds no room for one more connection"
            monkeypatch.setattr(pool_async.AsyncConnectionPool, "_connect", connect_attempt)
            writer._waiting = NotedWaiting(writer._waiting)
            return await _one_read_before_and_one_after(memory, first_attempt_began)
        finally:
            monkeypatch.undo()
            for conn in held:
                await writer.putconn(conn)
            await memory.close()

    _first_failed_and_second_served(*asyncio.run(run()))
    # Each attempt began with one borrower waiting: the first, then the second alone.
    assert attempts == [1, 1]
