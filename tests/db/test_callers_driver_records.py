"""What psycopg's pool logs of the caller's own connections reaches the caller's handler, while
what it logs of the memory's connections does not: in the same task after an awaited memory
call (the memory's mark on the task's context ends with the call), and inside a load, from
the caller's own iterator that borrows from a pool of the caller's."""

import asyncio
import logging

import psycopg_pool
import pytest
from test_callers_iterator import ROADS
from tm_documents import unit

from pavix.data.structure import StreamingStructure
from pavix.db.connection import connect, connect_sync

CALLERS = "callers-pool"
QUERY = {"source": "Open the file", "source_locale": "en", "target_locale": "de"}


class PoolRecords(logging.Handler):
    def __init__(self):
        super().__init__(logging.DEBUG)
        self.lines = []

    def emit(self, record):
        self.lines.append(record.getMessage())

    def naming(self, pool):
        return [line for line in self.lines if repr(pool) in line]


@pytest.fixture
def pool_records():
    """The records of psycopg's pool logger (INFO and above, as a program that shows them)."""
    pool_logger = logging.getLogger("psycopg.pool")
    handler, level = PoolRecords(), pool_logger.level
    pool_logger.addHandler(handler)
    pool_logger.setLevel(logging.INFO)
    yield handler
    pool_logger.removeHandler(handler)
    pool_logger.setLevel(level)


async def own_borrow(dsn):
    async with psycopg_pool.AsyncConnectionPool(dsn, name=CALLERS, min_size=1, open=False) as pool:
        async with pool.connection() as conn:
            await conn.execute("SELECT 1")


@pytest.mark.parametrize("handle", ["connect", "connect_sync"])
def test_the_callers_own_records_come_through_after_an_awaited_memory_call(
    fresh_dsn, pool_records, handle
):
    blocking = connect_sync(fresh_dsn, min_size=1) if handle == "connect_sync" else None

    async def run():
        memory = blocking or await connect(fresh_dsn, min_size=1)
        try:
            await memory.setup()
            await memory.match(**QUERY)
            await own_borrow(fresh_dsn)
        finally:
            await memory.close()

    asyncio.run(run())
    assert pool_records.naming(CALLERS)[:2] == [
        f"connection requested from '{CALLERS}'",
        f"connection given by '{CALLERS}'",
    ]
    assert pool_records.naming("pavix-writer") == []


@pytest.mark.parametrize("road", ROADS)
def test_the_callers_own_records_come_through_from_its_iterator_inside_a_load(
    fresh_dsn, pool_records, road
):
    def items():
        with psycopg_pool.ConnectionPool(fresh_dsn, name=CALLERS, min_size=1) as pool:
            with pool.connection() as conn:
                conn.execute("SELECT 1")
        yield "k0", unit("Open the file", "Datei öffnen")

    def load(call):
        return call(StreamingStructure(source_locale="en", target_locale="de", items=items()))

    stats = ROADS[road][0](fresh_dsn, load)
    assert stats.units_written == 1
    assert f"connection given by '{CALLERS}'" in pool_records.naming(CALLERS)
    assert pool_records.naming("pavix-writer") == []
