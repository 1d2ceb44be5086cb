"""Every fault the server reports in a call is a pavix error with the server's words and the
driver's error chained: limits and settings the server enforces (a temporary-file limit, a
read-only database, statement and lock timeouts) met by real calls, and the faults no test
can provoke on a shared server (a full disk, failing storage, corrupt data, the server's own
limits) by the driver's own error classes."""

import asyncio
from types import SimpleNamespace

import psycopg
import pytest
from psycopg.conninfo import make_conninfo
from tm_documents import document

from pavix.db.connection import connect_sync
from pavix.db.pools.borrowing import server_fault

STORED = document(
    [(f"k{i}", f"Message {i} of the catalogue " * 4, f"Meldung {i}") for i in range(2000)]
)
# The stored units again, and many more: the units met are merged, in an order the server sorts.
MORE = document(
    [(f"k{i}", f"Message {i} of the catalogue " * 4, f"Meldung {i}") for i in range(2000)]
    + [(f"j{i}", f"Another message {i} " * 4, f"Andere {i}") for i in range(20_000)]
)

CALLS = {
    "to_document": lambda m: m.to_document_sync(source_locale="en", target_locale="de"),
    "load": lambda m: m.load_sync(MORE, progress=False),
    "setup": lambda m: m.setup_sync(),
}

SHORT = "The translation memory's server could not finish the call: it ran short of disk, "

# (connection options, whether a test connection holds the unit table's lock meanwhile, the
# calls, the pavix error, the start of its message, the server's words, the driver's error)
FAULTS = {
    "temporary-file limit": (
        "-c work_mem=64kB -c maintenance_work_mem=1MB -c temp_file_limit=0",
        False,
        ["to_document", "load"],
        OSError,
        SHORT,
        "temporary file size exceeds temp_file_limit (0kB)",
        psycopg.errors.ConfigurationLimitExceeded,
    ),
    "read-only database": (
        "-c default_transaction_read_only=on",
        False,
        ["load", "setup"],
        ConnectionError,
        "The translation memory's server takes no writes: it is a standby or its database is "
        "read-only (pool 'pavix-writer'): ",
        "cannot execute",
        psycopg.errors.ReadOnlySqlTransaction,
    ),
    "statement timeout": (
        "-c statement_timeout=200ms",
        True,
        ["to_document", "load"],
        TimeoutError,
        "The translation memory's server stopped the call at the statement_timeout (200ms)",
        "canceling statement due to statement timeout",
        psycopg.errors.QueryCanceled,
    ),
    "lock timeout": (
        "-c lock_timeout=200ms",
        True,
        ["to_document", "load"],
        TimeoutError,
        "The translation memory's server stopped the call at the lock_timeout (200ms)",
        "canceling statement due to lock timeout",
        psycopg.errors.LockNotAvailable,
    ),
}


@pytest.mark.parametrize("fault", FAULTS.values(), ids=FAULTS)
def test_a_fault_the_server_reports_is_a_pavix_error_with_its_words(memory, fresh_dsn, fault):
    options, locked, calls, kind, start, words, cause = fault
    memory.setup_sync()
    memory.load_sync(STORED, progress=False)
    limited = connect_sync(make_conninfo(fresh_dsn, options=options), min_size=1)
    try:
        with psycopg.connect(fresh_dsn) as holder:
            if locked:
                holder.execute("LOCK TABLE translation_units IN ACCESS EXCLUSIVE MODE")
            for name in calls:
                with pytest.raises(kind) as caught:
                    CALLS[name](limited)
                assert str(caught.value).startswith(start), name
                assert words in str(caught.value), name
                assert isinstance(caught.value.__cause__, cause), name
    finally:
        limited.close_sync()
    # Nothing of a failed load is stored.
    stored = memory.to_document_sync(source_locale="en", target_locale="de").data
    assert sorted(stored) == sorted(STORED.data)


QUERY = {"source": "Message 1 of the catalogue", "source_locale": "en", "target_locale": "de"}
ROLE_CALLS = {
    "match": lambda m: m.match_sync(**QUERY),
    "unit": lambda m: m.unit_sync("k1", source_locale="en"),
    "load": lambda m: m.load_sync(document([("k1", "Open", "Öffnen")]), progress=False),
    "setup": lambda m: m.setup_sync(),
}
# Sessions the server has begun in the database so far (it counts each as it ends, at the
# latest).
SESSIONS_BEGUN = "SELECT sessions FROM pg_stat_database WHERE datname = current_database()"
PRIVILEGE = (
    "The translation memory's server refused the call a privilege it needs (pool "
    "'pavix-writer'): permission denied for table {}. Grant the connection's role the "
    "privileges on the memory's tables, or connect as the role that made them"
)
# What an administrator does to the memory a role made, the role's calls then refused, the
# pavix error and its message, and the driver's error it chains. The first two refuse the
# check of every connection as it is lent, the third a call's own statement.
REFUSED = {
    "every table revoked": (
        "REVOKE ALL ON ALL TABLES IN SCHEMA public FROM {}",
        ["match", "unit", "load", "setup"],
        PermissionError,
        PRIVILEGE.format("_pavix_meta"),
        psycopg.errors.InsufficientPrivilege,
    ),
    "a check that fails in the server": (
        "ALTER TABLE _pavix_meta RENAME TO old_meta;"
        " CREATE VIEW _pavix_meta AS SELECT key, (1 / 0)::text AS value FROM old_meta;"
        " GRANT ALL ON _pavix_meta TO {}",
        ["match", "unit", "load"],
        RuntimeError,
        "The translation memory's server refused to read the memory's schema version as it "
        "lent a connection of pool 'pavix-writer': division by zero",
        psycopg.errors.DivisionByZero,
    ),
    "the unit table revoked": (
        "REVOKE ALL ON translation_units FROM {}",
        ["match", "unit", "load", "setup"],
        PermissionError,
        PRIVILEGE.format("translation_units"),
        psycopg.errors.InsufficientPrivilege,
    ),
}


@pytest.mark.parametrize("refused", REFUSED.values(), ids=REFUSED)
def test_a_server_that_refuses_a_call_is_said_at_once_without_new_sessions(limited, refused):
    """A server that answers with an error is no server gone: the call raises its reason at
    once, with the connection it borrowed, and no other session is begun."""
    statement, calls, kind, message, cause = refused
    dsn, role, admin_dsn = limited
    memory = connect_sync(dsn, min_size=1)
    try:
        memory.setup_sync()
        memory.load_sync(STORED, progress=False)
        with psycopg.connect(admin_dsn, autocommit=True) as admin:
            admin.execute(statement.format(f'"{role}"'))
            before = admin.execute(SESSIONS_BEGUN).fetchone()[0]
            for name in calls:
                with pytest.raises(kind) as caught:
                    ROLE_CALLS[name](memory)
                assert str(caught.value) == message, name
                assert isinstance(caught.value.__cause__, cause), name
            role_sessions = admin.execute(
                "SELECT count(*) FROM pg_stat_activity WHERE usename = %s", (role,)
            ).fetchone()[0]
    finally:
        memory.close_sync()
    with psycopg.connect(admin_dsn, autocommit=True) as admin:
        begun = admin.execute(SESSIONS_BEGUN).fetchone()[0] - before
    # The handle's one open connection served every call; at most its pool grew meanwhile.
    assert role_sessions <= 4 and begun <= 4


# The driver's error of each fault, the pavix error it becomes and the start of its message.
RAISED_BY_THE_DRIVER = {
    "full disk": (psycopg.errors.DiskFull, OSError, SHORT),
    "out of memory": (psycopg.errors.OutOfMemory, OSError, SHORT),
    "failing storage": (psycopg.errors.IoError, OSError, SHORT),
    "corrupt data": (psycopg.errors.DataCorrupted, OSError, SHORT),
    "an index entry too long": (
        psycopg.errors.ProgramLimitExceeded,
        ValueError,
        "The translation memory's server refused the call at one of its limits",
    ),
    "a standby": (
        psycopg.errors.ReadOnlySqlTransaction,
        ConnectionError,
        "The translation memory's server takes no writes",
    ),
}


def fault_of(raised):
    """The pavix error of the driver's ``raised`` in a call of pool 'fake' on a connection that
    is still open."""
    pool, conn = SimpleNamespace(name="fake"), SimpleNamespace(broken=False, closed=False)
    return asyncio.run(server_fault(pool, conn, raised))


@pytest.mark.parametrize("fault", RAISED_BY_THE_DRIVER.values(), ids=RAISED_BY_THE_DRIVER)
def test_each_class_of_server_fault_has_its_pavix_error(fault):
    driver_error, kind, start = fault
    error = fault_of(driver_error("the server's own sentence"))
    assert type(error) is kind
    assert str(error).startswith(start)
    assert str(error).endswith("(pool 'fake'): the server's own sentence")


def test_a_statements_own_failure_stays_the_drivers():
    """A fault of the statement itself (here, one the server cannot parse) is no fault of the
    server: it is left as the driver raised it. (A table or a column missing is the memory's,
    said as such.)"""
    assert fault_of(psycopg.errors.SyntaxError("syntax error at or near")) is None


def raised_while_handling(first, then):
    """``then`` as the driver raises it while it cleans up after ``first``."""
    try:
        try:
            raise first
        except psycopg.Error:
            raise then from None
    except psycopg.Error as error:
        return error


ENDED = "terminating connection due to administrator command"
# (the driver's error, whether the connection is marked broken, the words the error must end
# with)
LOST_IN_CLEANING_UP = {
    # Leaving a pipeline whose results a server that ended the session never sent.
    "pipeline left busy": (
        raised_while_handling(
            psycopg.errors.AdminShutdown(ENDED),
            psycopg.OperationalError("cannot exit pipeline mode while busy"),
        ),
        False,
        ENDED,
    ),
    # The socket closed without a word; the driver's next step says the connection is lost.
    "connection lost twice": (
        raised_while_handling(
            psycopg.OperationalError("consuming input failed: server closed the connection"),
            psycopg.OperationalError("the connection is lost"),
        ),
        True,
        "consuming input failed: server closed the connection",
    ),
}


@pytest.mark.parametrize("raised", LOST_IN_CLEANING_UP.values(), ids=LOST_IN_CLEANING_UP)
def test_a_lost_connection_is_said_in_the_words_of_the_error_that_lost_it(raised):
    """The driver may raise an error of its own over the one that says what happened: the
    pavix error names the first."""
    driver_error, broken, words = raised
    pool, conn = SimpleNamespace(name="fake"), SimpleNamespace(broken=broken, closed=False)
    error = asyncio.run(server_fault(pool, conn, driver_error))
    assert type(error) is ConnectionError
    assert str(error) == (
        "The translation memory's server ended the connection during the call"
        f" (pool 'fake'): {words}"
    )
