"""A unit read back with its children: in pipeline mode the child fetches go out together and
come back in one exchange, otherwise one fetch waits for the last. Judged by libpq's own trace
of the protocol messages on the reader's connection, not by the rows (both roads give the same)."""

import asyncio
import tempfile

import pytest
from psycopg import pq
from tm_documents import document

from pavix.db.connection import connect


def _longest_run_of_statements(trace: str) -> int:
    """The most statements the client sent before the server's next ready-for-query: the
    statements of one exchange."""
    longest = run = 0
    for line in trace.splitlines():
        fields = line.split("\t")
        if len(fields) < 3:
            continue  # a continuation line of a multi-line statement text
        sender, message = fields[0], fields[2].strip()
        if sender == "F" and message == "Execute":
            run += 1
            longest = max(longest, run)
        elif sender == "B" and message == "ReadyForQuery":
            run = 0
    return longest


async def _traced_unit_read(dsn: str, pipeline: bool, include_tags: bool) -> str:
    handle = await connect(dsn, min_size=1, pool_size=1, pipeline=pipeline)
    try:
        with tempfile.TemporaryFile("w+") as log:
            # The reader pool holds one connection: the one traced is the one the read takes.
            async with handle._pools.reader.connection() as conn:
                conn.pgconn.trace(log.fileno())
                conn.pgconn.set_trace_flags(pq.Trace.SUPPRESS_TIMESTAMPS)
            await handle.unit("k1", include_tags=include_tags)
            async with handle._pools.reader.connection() as conn:
                conn.pgconn.untrace()
            log.seek(0)
            return log.read()
    finally:
        await handle.close()


# (pipeline, include_tags) -> statements in the largest exchange: the tags, parts and comments
# fetched together, or one at a time; without tags the comments alone are fetched.
EXCHANGES = [
    pytest.param(True, True, 3, id="pipeline-with-tags"),
    pytest.param(False, True, 1, id="one-by-one-with-tags"),
    pytest.param(True, False, 1, id="pipeline-without-tags"),
    pytest.param(False, False, 1, id="one-by-one-without-tags"),
]


@pytest.mark.parametrize(("pipeline", "include_tags", "together"), EXCHANGES)
def test_the_child_fetches_of_a_unit_read_share_an_exchange_in_pipeline_mode(
    memory, fresh_dsn, pipeline, include_tags, together
):
    memory.setup_sync()
    memory.load_sync(document([("k1", "Hello", "Hallo")]), progress=False)
    trace = asyncio.run(_traced_unit_read(fresh_dsn, pipeline, include_tags))
    assert _longest_run_of_statements(trace) == together
