"""Connecting: argument checks, the two pools, health and version checks, closing, masking."""

import asyncio
import gc
import time
import warnings

import psycopg
import pytest
from memory_fakes import FakePool
from psycopg.conninfo import conninfo_to_dict
from psycopg_pool import AsyncConnectionPool

from pavix.db import connection
from pavix.db.connection import WriterReaderPool, connect, connect_sync
from pavix.db.operations import TranslationMemory


@pytest.fixture
def fake_pools(monkeypatch):
    """connect opens FakePools; returns the shared event list and the pool settings seen."""
    events = []
    created = []
    versions = {"pavix-writer": "160004", "pavix-reader": "160004"}
    failing = set()

    async def create(uri, *, pool_size, min_size, password_factory, ssl, name, timeout):
        created.append(
            dict(
                uri=uri,
                pool_size=pool_size,
                min_size=min_size,
                name=name,
                ssl=ssl,
                timeout=timeout,
                password=password_factory() if password_factory else None,
            )
        )
        events.append(("open", name))
        return FakePool(name, events, version=versions[name], fail_health=name in failing)

    monkeypatch.setattr(connection, "_create_pool", create)
    return events, created, versions, failing


# What the operation judges when it runs: the numbers' bounds and the password's source.
BOUNDS = [
    (dict(pool_size=0, min_size=-1), "pool_size must be at least 1"),
    (dict(min_size=-1), "min_size cannot be negative"),
    (dict(timeout=0), "timeout must be greater than 0"),
    (dict(timeout=-1.0), "timeout must be greater than 0"),
    (dict(password="", password_factory=lambda: "x"), "Pass either password or"),
]
BAD_VALUES = [
    *BOUNDS,
    (dict(uri="dbname=x\ud800"), "uri holds a lone surrogate"),
    (dict(reader_uri="dbname=\x00"), "reader_uri holds U\\+0000"),
    (dict(password="pa\udfffss"), "password holds a lone surrogate \\(U\\+DFFF at index 2\\)"),
]


@pytest.mark.parametrize(("arguments", "message"), BAD_VALUES)
def test_bad_values_fail_before_anything_is_logged_or_opened(
    fake_pools, log_lines, arguments, message
):
    events, *_ = fake_pools
    with pytest.raises(ValueError, match=message):
        asyncio.run(connect(**{"uri": "dbname=x", **arguments}))
    assert log_lines == [] and events == []


@pytest.mark.parametrize(("arguments", "message"), BOUNDS)
def test_calling_connect_only_records_its_values_they_are_judged_when_awaited(
    fake_pools, log_lines, arguments, message
):
    events, *_ = fake_pools
    operation = connect(**{"uri": "dbname=x", **arguments})
    assert log_lines == [] and events == []
    with pytest.raises(ValueError, match=message):
        asyncio.run(operation)
    # The blocking twin runs the operation at once: its call judges them.
    with pytest.raises(ValueError, match=message):
        connect_sync(**{"uri": "dbname=x", **arguments})
    assert log_lines == [] and events == []


@pytest.mark.parametrize(
    ("uri", "typo", "known"),
    [
        ("dbname=x sslmod=require", "sslmod", "sslmode"),
        ("dbname=x conect_timeout=3", "conect_timeout", "connect_timeout"),
        ("postgresql://user@localhost/x?sslmod=require", "sslmod", "sslmode"),
        ("host=/tmp passwrd=secret dbname=x", "passwrd", "password"),
    ],
)
def test_a_mistyped_keyword_is_named_with_the_one_meant(uri, typo, known):
    with pytest.raises(ValueError) as caught:
        connect_sync(uri)
    assert str(caught.value) == (
        f"The connection string names the keyword {typo!r}, which PostgreSQL does not know; "
        f"did you mean {known!r}?"
    )


@pytest.mark.parametrize(
    "arguments",
    [dict(uri=3), dict(ssl="yes"), dict(pipeline=1), dict(pool_size="4"), dict(timeout="1")],
)
def test_wrong_types_fail_at_the_call(arguments):
    arguments = {"uri": "dbname=x", **arguments}
    with pytest.raises(TypeError):
        connect(**arguments)  # not awaited: the call itself refuses


def test_min_size_is_clamped_to_pool_size_and_logged(fake_pools, log_lines):
    _, created, *_ = fake_pools
    memory = asyncio.run(connect("dbname=x", min_size=10, pool_size=4))
    assert [c["min_size"] for c in created] == [4]
    assert log_lines[0][1].endswith("(pool_size=4, min_size=4, ssl=False)")
    assert memory._pools.reader is memory._pools.writer


def test_without_reader_uri_one_pool_serves_both(fake_pools):
    events, *_ = fake_pools
    memory = asyncio.run(connect("dbname=x"))
    assert memory._pools.reader is memory._pools.writer
    assert events == [
        ("open", "pavix-writer"),
        ("execute", "pavix-writer", "SELECT 1"),
        ("execute", "pavix-writer", "SHOW server_version_num"),
    ]
    assert memory._pipeline is True and memory._partitioned is True
    events.clear()
    asyncio.run(memory.close())
    assert events == [("close", "pavix-writer")]


def test_reader_uri_opens_checks_and_closes_a_second_pool(fake_pools, log_lines):
    events, created, *_ = fake_pools
    memory = asyncio.run(connect("dbname=x", reader_uri="dbname=x"))
    assert memory._pools.reader is not memory._pools.writer
    assert [c["uri"] for c in created] == ["dbname=x", "dbname=x"]
    assert [e for e in events if e[0] == "execute"] == [
        ("execute", "pavix-writer", "SELECT 1"),
        ("execute", "pavix-reader", "SELECT 1"),
        ("execute", "pavix-writer", "SHOW server_version_num"),
        ("execute", "pavix-reader", "SHOW server_version_num"),
    ]
    events.clear()
    asyncio.run(memory.close())
    asyncio.run(memory.close())
    assert events == [("close", "pavix-writer"), ("close", "pavix-reader")] * 2
    closing = [line for line in log_lines if line[1] == "Closing database connection pools"]
    assert [level for level, _ in closing] == ["INFO", "DEBUG", "INFO", "DEBUG"]


def test_old_reader_refuses_pipeline_and_closes_both_pools(fake_pools, log_lines):
    events, _, versions, _ = fake_pools
    versions["pavix-reader"] = "130011"
    with pytest.raises(RuntimeError) as caught:
        asyncio.run(connect("dbname=x password=pw", reader_uri="dbname=y"))
    assert str(caught.value) == (
        "PostgreSQL 13 detected. Pipeline mode requires PostgreSQL 14+."
        " Pass pipeline=False to connect without pipeline support."
    )
    assert events[-2:] == [("close", "pavix-writer"), ("close", "pavix-reader")]
    errors = [text for level, text in log_lines if level == "ERROR"]
    assert len(errors) == 1
    first_line, traceback = errors[0].split("\n", 1)
    assert first_line.startswith("Database connection failed for ")
    masked = first_line.removeprefix("Database connection failed for ")
    assert conninfo_to_dict(masked) == {"dbname": "x", "password": "***"}
    assert traceback.startswith("Traceback")


def test_pipeline_off_reads_no_version_and_accepts_old_servers(fake_pools, log_lines):
    events, _, versions, _ = fake_pools
    versions["pavix-writer"] = "90624"
    memory = asyncio.run(connect("dbname=x", pipeline=False))
    assert memory._pipeline is False
    assert not any("server_version" in str(e) for e in events)
    assert ("INFO", "Database pipeline mode disabled.") in log_lines


def test_failed_reader_health_check_names_the_reader(fake_pools):
    events, _, _, failing = fake_pools
    failing.add("pavix-reader")
    with pytest.raises(ConnectionError) as caught:
        asyncio.run(connect("dbname=x", reader_uri="dbname=y"))
    assert str(caught.value).startswith("Database health check failed for 'reader'.")
    assert str(caught.value).endswith("Original error: server closed the connection")
    assert caught.value.__cause__ is None
    assert events[-2:] == [("close", "pavix-writer"), ("close", "pavix-reader")]


def test_a_pool_that_cannot_open_is_closed_and_named(monkeypatch):
    closed = []

    class Unopenable:
        def __init__(self, conninfo, **settings):
            self.settings = settings

        async def open(self):
            raise OSError("no route to host")

        async def close(self):
            closed.append(self.settings["name"])

    monkeypatch.setattr(connection, "MemoryPool", Unopenable)
    with pytest.raises(ConnectionError) as caught:
        asyncio.run(connect("dbname=x"))
    assert str(caught.value) == (
        "Failed to open connection pool 'pavix-writer'. Check that the database is reachable"
        " and credentials are valid. Original error: no route to host"
    )
    assert caught.value.__cause__ is None and closed == ["pavix-writer"]


@pytest.mark.parametrize(
    ("version", "major"), [("140000", 14), ("170002", 17), ("90624", 9), (160004, 16)]
)
def test_server_major_version(version, major):
    assert asyncio.run(connection._pg_major_version(FakePool("p", [], version=version))) == major


def test_missing_version_row_is_a_runtime_error():
    with pytest.raises(RuntimeError, match="Could not determine PostgreSQL server version"):
        asyncio.run(connection._pg_major_version(FakePool("p", [], version=None)))


@pytest.mark.parametrize(
    ("uri", "expected"),
    [
        (
            "postgresql://ann:s3cret@db.example:5433/tm",
            {
                "user": "ann",
                "password": "***",
                "host": "db.example",
                "port": "5433",
                "dbname": "tm",
            },
        ),
        ("host=db dbname=tm", {"host": "db", "dbname": "tm"}),
        ("password='a b' dbname=tm", {"password": "***", "dbname": "tm"}),
    ],
)
def test_sanitized_uri_is_keyword_form_with_the_password_masked(uri, expected):
    masked = connection._sanitize_uri(uri)
    assert not masked.startswith("postgresql:")
    assert conninfo_to_dict(masked) == expected


@pytest.mark.parametrize("uri", ["postgresql://[broken", "dbname='unterminated", "= x"])
def test_unparsable_uri_is_logged_as_invalid(uri):
    assert connection._sanitize_uri(uri) == "<invalid connection info>"


@pytest.mark.parametrize(
    ("uri", "ssl", "expected_mode"),
    [
        ("dbname=tm", False, None),
        ("dbname=tm", True, "require"),
        ("dbname=tm sslmode=verify-full", True, "verify-full"),
        ("postgresql:///tm?sslmode=prefer", True, "prefer"),
        # "sslmode=" inside another value is no mode of the caller's.
        ("dbname=tm application_name='sslmode=disable'", True, "require"),
        ("dbname=tm password='x sslmode=disable'", True, "require"),
    ],
)
def test_ssl_requires_encryption_unless_a_mode_is_given(uri, ssl, expected_mode):
    built = connection._connection_info(uri, None, ssl)
    assert conninfo_to_dict(built).get("sslmode") == expected_mode
    if not ssl:
        assert built == uri  # passed on byte for byte


def test_password_factory_replaces_the_uri_password_once_per_pool():
    calls = []

    def factory():
        calls.append(1)
        return "from-factory"

    built = connection._connection_info("dbname=tm password=old", factory, False)
    assert conninfo_to_dict(built)["password"] == "from-factory" and calls == [1]
    resolved = connection._resolve_password_factory("", None)
    assert conninfo_to_dict(connection._connection_info("dbname=tm", resolved, False)) == {
        "dbname": "tm",
        "password": "",
    }


@pytest.mark.parametrize("result", [3, b"pw", None])
def test_password_factory_must_return_text(result):
    async def awaitable_password():
        return "pw"

    with pytest.raises(TypeError):
        connection._connection_info("dbname=tm", lambda: result, False)
    coroutine = awaitable_password()
    with pytest.raises(TypeError):
        connection._connection_info("dbname=tm", lambda: coroutine, False)
    coroutine.close()


def test_handle_as_context_manager_closes_its_pools_and_lets_errors_through():
    events = []
    pool = FakePool("only", events)
    memory = TranslationMemory(WriterReaderPool(writer=pool, reader=pool), True)

    async def body():
        async with memory as entered:
            assert entered is memory
            raise KeyError("inside")

    with pytest.raises(KeyError):
        asyncio.run(body())
    assert events == [("close", "only")]


def test_password_never_reaches_a_log_line_or_an_error(server_dsn, log_lines):
    uri = conninfo_to_dict(server_dsn)
    uri.update(dbname="no_such_database_here", password="s3cretpw")
    text = " ".join(f"{key}='{value}'" for key, value in uri.items())
    with pytest.raises(ConnectionError) as caught:
        connect_sync(text, reader_uri=text, timeout=5)
    assert "s3cretpw" not in str(caught.value)
    assert log_lines and all("s3cretpw" not in line for _, line in log_lines)
    assert any("password=***" in line for _, line in log_lines)


def _sessions_once_they_end(dsn, seconds=60.0):
    """The other sessions on the database, asked again (a query at a time, on one connection)
    until there are none or ``seconds`` have passed: a server process leaves a moment after
    its client has closed the connection."""
    with psycopg.connect(dsn, autocommit=True) as conn:
        deadline = time.monotonic() + seconds
        while True:
            active = conn.execute(
                "SELECT count(*) FROM pg_stat_activity"
                " WHERE datname = current_database() AND pid <> pg_backend_pid()"
            ).fetchone()[0]
            if active == 0 or time.monotonic() > deadline:
                return active


def test_connect_sync_handle_serves_blocking_calls_until_closed(fresh_dsn):
    memory = connect_sync(fresh_dsn, min_size=1)
    assert isinstance(memory._pools.writer, AsyncConnectionPool)
    memory.setup_sync(False)
    assert memory.reindex_placeholders_sync() == 0
    memory.close_sync()
    assert _sessions_once_they_end(fresh_dsn) == 0


def test_both_pools_get_the_same_settings(fake_pools):
    _, created, *_ = fake_pools
    asyncio.run(
        connect("dbname=w", reader_uri="dbname=r", pool_size=7, min_size=3, password="pw",
                ssl=True, timeout=2)
    )  # fmt: skip
    assert created == [
        dict(uri=uri, pool_size=7, min_size=3, name=name, ssl=True, timeout=2.0, password="pw")
        for uri, name in (("dbname=w", "pavix-writer"), ("dbname=r", "pavix-reader"))
    ]


@pytest.mark.parametrize(
    "call",
    [
        lambda memory: memory.setup_sync(),
        lambda memory: memory.unit_sync("k1"),
        lambda memory: memory.to_document_sync(source_locale="en", target_locale="de"),
    ],
    ids=["setup", "unit", "to_document"],
)
def test_blocking_calls_inside_a_running_loop_are_refused(memory, call):
    async def inside():
        with pytest.raises(RuntimeError, match="inside a running event loop"):
            call(memory)

    # Refused before the operation's coroutine is made: none is left behind unawaited.
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        asyncio.run(inside())
        gc.collect()
    assert [str(w.message) for w in caught if "never awaited" in str(w.message)] == []
    memory.setup_sync()  # the handle is still usable afterwards


@pytest.mark.parametrize(
    ("change", "reason"),
    [
        (dict(dbname="no_such_database_here"), 'database "no_such_database_here" does not exist'),
        (dict(host="/nonexistent-socket-folder"), "No such file or directory"),
    ],
    ids=["database", "server"],
)
def test_an_unusable_server_fails_at_once_with_its_reason(server_dsn, change, reason, monkeypatch):
    from psycopg_pool import AsyncConnectionPool

    # Failing at once means before anything waits on the pool for a connection (a wait
    # would last the whole timeout, and the pool keeps the server's reason to itself).
    borrows = []
    getconn = AsyncConnectionPool.getconn

    async def counted(self, *args, **kwargs):
        borrows.append(self.name)
        return await getconn(self, *args, **kwargs)

    monkeypatch.setattr(AsyncConnectionPool, "getconn", counted)
    params = conninfo_to_dict(server_dsn)
    params.update(change)
    text = " ".join(f"{key}='{value}'" for key, value in params.items())
    with pytest.raises(ConnectionError) as caught:
        connect_sync(text, timeout=30)
    assert borrows == []
    assert reason in str(caught.value)


def test_connections_the_server_dropped_are_replaced_when_handed_out(memory, fresh_dsn):
    memory.setup_sync(False)
    with psycopg.connect(fresh_dsn, autocommit=True) as admin:
        # What a server restart does to every idle pooled connection.
        dropped = admin.execute(
            "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
            " WHERE datname = current_database() AND pid <> pg_backend_pid()"
        ).fetchone()[0]
    assert dropped >= 1
    for _ in range(4):
        assert memory.to_document_sync(source_locale="en", target_locale="de").data == {}


def test_a_blocking_handle_awaited_on_another_loop_is_served_at_once(fresh_dsn):
    # One connection: a handle that could not lend it to another loop would fail both calls
    # with the pool's timeout instead of answering.
    memory = connect_sync(fresh_dsn, pool_size=1, min_size=1, timeout=20)
    try:
        memory.setup_sync(False)
        document = asyncio.run(memory.to_document(source_locale="en", target_locale="de"))
        found = asyncio.run(memory.match(source="Hello", source_locale="en", target_locale="de"))
        assert document.data == {} and found == []
        memory.setup_sync(False)  # and the blocking calls still work
    finally:
        memory.close_sync()


def test_an_unclosed_blocking_handle_exits_quietly(fresh_dsn, tmp_path):
    import subprocess
    import sys

    script = tmp_path / "unclosed.py"
    script.write_text(
        "from pavix.db.connection import connect_sync\n"
        f"memory = connect_sync({fresh_dsn!r}, min_size=2)\n"
        "memory.setup_sync(False)\n"
    )
    done = subprocess.run([sys.executable, str(script)], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0
    assert "Task was destroyed" not in done.stderr + done.stdout


def open_connections(dsn, expected=None):
    """The other sessions on the database; with `expected`, waits a little for a closed
    client's server process to leave (it exits just after the client has gone)."""
    for _ in range(50):
        with psycopg.connect(dsn) as conn:
            count = conn.execute(
                "SELECT count(*) FROM pg_stat_activity"
                " WHERE datname = current_database() AND pid <> pg_backend_pid()"
            ).fetchone()[0]
        if expected is None or count == expected:
            return count
        time.sleep(0.1)
    return count


def connected_by_asyncio_run(dsn):
    return asyncio.run(connect(dsn, min_size=2)), None


def connected_on_an_idle_loop(dsn):
    loop = asyncio.new_event_loop()
    return loop.run_until_complete(connect(dsn, min_size=2)), loop.close


def connected_on_a_loop_running_elsewhere(dsn):
    import threading

    loop = asyncio.new_event_loop()
    thread = threading.Thread(target=loop.run_forever, daemon=True)
    thread.start()
    memory = asyncio.run_coroutine_threadsafe(connect(dsn, min_size=2), loop).result()

    def stop():
        loop.call_soon_threadsafe(loop.stop)
        thread.join()
        loop.close()

    return memory, stop


@pytest.mark.parametrize(
    "opened",
    [connected_by_asyncio_run, connected_on_an_idle_loop, connected_on_a_loop_running_elsewhere],
)
def test_close_sync_closes_a_handle_made_by_connect(fresh_dsn, opened):
    memory, finish = opened(fresh_dsn)
    try:
        assert open_connections(fresh_dsn) >= 1
        memory.close_sync()
        assert memory._pools.writer.closed
        assert open_connections(fresh_dsn, expected=0) == 0
        memory.close_sync()  # a second close does nothing more
    finally:
        if finish is not None:
            finish()


def test_close_sync_inside_the_running_loop_is_refused_and_the_handle_stays_whole(fresh_dsn):
    async def scenario():
        memory = await connect(fresh_dsn, min_size=1)
        with pytest.raises(RuntimeError, match="cannot run inside a running event loop"):
            memory.close_sync()
        await memory.setup(False)  # the handle still works, then closes as usual
        await memory.close()
        return memory

    memory = asyncio.run(scenario())
    assert memory._pools.writer.closed
    assert open_connections(fresh_dsn, expected=0) == 0
