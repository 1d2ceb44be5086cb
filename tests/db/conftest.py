"""A PostgreSQL server for the translation-memory tests.

scripts/test.sh starts a throwaway cluster and sets PAVIX_TEST_DSN; point the variable at any
server whose role may create databases to use that one instead. Without it the server tests
are skipped, except under CI, where they fail. Each test that asks for `fresh_dsn` gets a new
database copied from a template that holds the two extensions, so parallel workers never share
a database.
"""

import logging
import os
import uuid

import psycopg
import pytest
from psycopg.conninfo import make_conninfo

from pavix._reporting.logger import logger


@pytest.fixture(scope="session")
def server_dsn() -> str:
    dsn = os.environ.get("PAVIX_TEST_DSN")
    if not dsn:
        message = "PAVIX_TEST_DSN is not set: scripts/test.sh starts a server and sets it"
        if os.environ.get("CI"):
            pytest.fail(message)
        pytest.skip(message)
    return dsn


def _admin(dsn: str) -> psycopg.Connection:
    return psycopg.connect(make_conninfo(dsn, dbname="postgres"), autocommit=True)


@pytest.fixture(scope="session")
def template_database(server_dsn):
    worker = os.environ.get("PYTEST_XDIST_WORKER", "main")
    name = f"pavix_tmpl_{worker}_{os.getpid()}"
    with _admin(server_dsn) as admin:
        admin.execute(f'DROP DATABASE IF EXISTS "{name}"')
        admin.execute(f'CREATE DATABASE "{name}"')
    with psycopg.connect(make_conninfo(server_dsn, dbname=name), autocommit=True) as conn:
        conn.execute("CREATE EXTENSION IF NOT EXISTS pg_trgm")
        conn.execute("CREATE EXTENSION IF NOT EXISTS pgcrypto")
    yield name
    with _admin(server_dsn) as admin:
        admin.execute(f'DROP DATABASE IF EXISTS "{name}" WITH (FORCE)')


@pytest.fixture
def new_database(server_dsn, template_database):
    """Makes new, empty databases (extensions only) for this test; returns their DSNs."""
    names = []

    def make():
        name = f"pavix_t_{uuid.uuid4().hex[:12]}"
        with _admin(server_dsn) as admin:
            admin.execute(f'CREATE DATABASE "{name}" TEMPLATE "{template_database}"')
        names.append(name)
        return make_conninfo(server_dsn, dbname=name)

    yield make
    with _admin(server_dsn) as admin:
        for name in names:
            admin.execute(f'DROP DATABASE IF EXISTS "{name}" WITH (FORCE)')


@pytest.fixture
def fresh_dsn(new_database):
    """The connection string of a new, empty database (extensions only) for this test."""
    return new_database()


# The connections the server lets the role of ``limited`` hold: a handle's pool of 4, its
# connection for a load's wait on another client's load, and one to spare for an instant (a
# check of a server that seems gone).
ROLE_CONNECTIONS = 6


@pytest.fixture
def limited(server_dsn, template_database):
    """A new database owned by a role of its own that the server lets hold ROLE_CONNECTIONS
    connections; yields the role's connection string, the role, and an admin's."""
    role, name = f"pavix_r_{uuid.uuid4().hex[:12]}", f"pavix_t_{uuid.uuid4().hex[:12]}"
    admin_dsn = make_conninfo(server_dsn, dbname="postgres")
    with psycopg.connect(admin_dsn, autocommit=True) as admin:
        admin.execute(f'CREATE ROLE "{role}" LOGIN CONNECTION LIMIT {ROLE_CONNECTIONS}')
        admin.execute(f'CREATE DATABASE "{name}" TEMPLATE "{template_database}" OWNER "{role}"')
    try:
        yield (
            make_conninfo(server_dsn, dbname=name, user=role),
            role,
            make_conninfo(server_dsn, dbname=name),
        )
    finally:
        with psycopg.connect(admin_dsn, autocommit=True) as admin:
            admin.execute(f'DROP DATABASE IF EXISTS "{name}" WITH (FORCE)')
            admin.execute(f'DROP ROLE IF EXISTS "{role}"')


@pytest.fixture
def memory(fresh_dsn):
    """A handle on the test database, made by connect_sync, closed after the test."""
    from pavix.db.connection import connect_sync

    handle = connect_sync(fresh_dsn, min_size=1)
    yield handle
    handle.close_sync()


@pytest.fixture
def fetched(memory, monkeypatch):
    """Each statement a match read candidates with, and the rows it gave, in order."""
    from pavix.db.search import search_stages

    reads = []
    original = search_stages.send_reads

    async def noted(conn, sent):
        found = await original(conn, sent)
        pairs = zip(sent, found, strict=True)
        reads.extend((read.statement, rows) for read, rows in pairs if read.candidates)
        return found

    monkeypatch.setattr(search_stages, "send_reads", noted)
    return reads


@pytest.fixture
def sql(fresh_dsn):
    """Runs one statement on the test database in its own transaction; returns all rows."""

    def run(statement, params=None):
        with psycopg.connect(fresh_dsn) as conn:
            cur = conn.execute(statement, params)
            return cur.fetchall() if cur.description else []

    return run


@pytest.fixture
def log_lines():
    """The package logger's records at DEBUG and above, as (level name, message) pairs."""

    class Collect(logging.Handler):
        def __init__(self):
            super().__init__(logging.DEBUG)
            self.lines = []

        def emit(self, record):
            text = record.getMessage()
            if record.exc_info:
                text += "\n" + logging.Formatter().formatException(record.exc_info)
            self.lines.append((record.levelname, text))

    handler = Collect()
    level = logger.level
    logger.addHandler(handler)
    logger.setLevel(logging.DEBUG)
    yield handler.lines
    logger.removeHandler(handler)
    logger.setLevel(level)
