"""Closing a handle that calls are using: close_sync lets the calls other threads have in flight
end (and the program exit), and every call after the close raises pavix's error at once."""

import asyncio
import gc
import json
import subprocess
import sys
import textwrap
import time
from pathlib import Path

import pytest
from test_shared_memory import CALLS_ON_A_STOPPED_SERVER, HANG_DETECTOR
from tm_documents import document

from pavix.db.connection import connect, connect_sync

# A program whose worker thread is inside a call of the handle (held on a lock of the unit
# table) when its main thread closes the handle. The lock is released once the close has begun
# (its log line says so); the program then prints what the call gave and exits.
PROGRAM = textwrap.dedent(
    """
    import json, logging, sys, threading
    import psycopg
    sys.path.insert(0, sys.argv[2])
    from tm_documents import document
    from pavix._reporting.logger import logger
    from pavix.db.connection import connect_sync

    dsn, call = sys.argv[1], sys.argv[3]
    closing = threading.Event()

    class Closing(logging.Handler):
        def emit(self, record):
            if record.getMessage().startswith("The handle closes once its 1 calls"):
                closing.set()

    logger.addHandler(Closing(logging.DEBUG))
    logger.setLevel(logging.DEBUG)
    memory = connect_sync(dsn, min_size=1)
    memory.setup_sync()
    memory.load_sync(document([("k", "Open", "Öffnen")]), progress=False)
    CALLS = {
        "match_sync": lambda: [
            r.translation
            for r in memory.match_sync(source="Open", source_locale="en", target_locale="de")
        ],
        "load_sync": lambda: memory.load_sync(
            document([("j", "Close", "Schließen")]), progress=False
        ).units_written,
        "to_document_sync": lambda: sorted(
            memory.to_document_sync(source_locale="en", target_locale="de").data
        ),
    }
    outcome = {}

    def in_flight():
        try:
            outcome["call"] = CALLS[call]()
        except BaseException as error:
            outcome["call"] = repr(error)

    WAITING = (
        "SELECT pid FROM pg_stat_activity WHERE datname = current_database()"
        " AND state = 'active' AND wait_event_type = 'Lock' AND pid <> %s"
    )
    with psycopg.connect(dsn) as holder, psycopg.connect(dsn, autocommit=True) as observer:
        holder.execute("LOCK TABLE translation_units IN ACCESS EXCLUSIVE MODE")
        worker = threading.Thread(target=in_flight)
        worker.start()
        while observer.execute(WAITING, (holder.info.backend_pid,)).fetchone() is None:
            assert worker.is_alive(), outcome
        closer = threading.Thread(target=memory.close_sync)
        closer.start()
        closing.wait()
        holder.rollback()
    worker.join()
    closer.join()
    try:
        memory.match_sync(source="Open", source_locale="en", target_locale="de")
    except ValueError as error:
        outcome["after"] = str(error)
    print(json.dumps(outcome))
    """
)

GIVES = {
    "match_sync": ["Öffnen"],
    "load_sync": 1,
    "to_document_sync": ["k"],
}


@pytest.mark.parametrize("call", GIVES)
def test_close_sync_during_another_threads_call_lets_it_end_and_the_program_exit(fresh_dsn, call):
    try:
        ran = subprocess.run(
            [sys.executable, "-c", PROGRAM, fresh_dsn, str(Path(__file__).parent), call],
            capture_output=True,
            text=True,
            timeout=HANG_DETECTOR,
        )
    except subprocess.TimeoutExpired as hung:
        pytest.fail(f"the program did not exit: {hung.stdout}{hung.stderr}")
    assert ran.returncode == 0, ran.stderr
    outcome = json.loads(ran.stdout.splitlines()[-1])
    assert outcome == {"call": GIVES[call], "after": "The translation memory handle is closed"}


@pytest.mark.parametrize("call", CALLS_ON_A_STOPPED_SERVER.values(), ids=CALLS_ON_A_STOPPED_SERVER)
def test_a_call_on_a_closed_handle_raises_pavix_error(fresh_dsn, call, recwarn):
    memory = connect_sync(fresh_dsn, min_size=1)
    memory.setup_sync()
    memory.load_sync(document([("k", "Open", "Öffnen")]), progress=False)
    memory.close_sync()
    with pytest.raises(ValueError, match="^The translation memory handle is closed$") as caught:
        call(memory)
    # Refused by the handle itself, before any pool is asked, and the operation it was to run
    # is closed unrun, not left to be reported as never awaited.
    assert caught.value.__cause__ is None
    del caught
    gc.collect()
    assert [str(w.message) for w in recwarn if w.category is RuntimeWarning] == []


def test_a_call_after_close_on_the_callers_loop_raises_pavix_error(fresh_dsn):
    async def closed_then_called():
        memory = await connect(fresh_dsn, min_size=1)
        await memory.setup()
        await memory.close()
        return await memory.match(source="Open", source_locale="en", target_locale="de")

    with pytest.raises(ValueError, match="^The translation memory handle is closed$"):
        asyncio.run(closed_then_called())


OTHER_BACKENDS = (
    "SELECT count(*) FROM pg_stat_activity"
    " WHERE datname = current_database() AND pid <> pg_backend_pid()"
)


def wait_for_no_other_backend(sql):
    """Waits for the server to end the sessions of the closed handle and its stream."""
    for _ in range(int(HANG_DETECTOR / 0.05)):
        if sql(OTHER_BACKENDS) == [(0,)]:
            return
        time.sleep(0.05)
    pytest.fail("a session of the closed handle is still open")


THREE_UNITS = document([(f"k{i}", f"Unit {i}", f"Einheit {i}") for i in range(3)])


def stream_across_close_sync(dsn):
    memory = connect_sync(dsn, min_size=1)
    memory.setup_sync()
    memory.load_sync(THREE_UNITS, progress=False)
    units = memory.stream(source_locale="en", target_locale="de", batch_size=2)
    first = asyncio.run(units.__anext__())
    memory.close_sync()
    return first, lambda: asyncio.run(units.__anext__())


def stream_across_close(dsn):
    async def opened_then_closed():
        memory = await connect(dsn, min_size=1)
        await memory.setup()
        await memory.load(THREE_UNITS, progress=False)
        units = memory.stream(source_locale="en", target_locale="de", batch_size=2)
        first = await units.__anext__()
        await memory.close()
        try:
            return first, await units.__anext__()
        except ValueError as error:
            return first, error

    first, step = asyncio.run(opened_then_closed())

    def next_step():
        if isinstance(step, BaseException):
            raise step
        return step

    return first, next_step


@pytest.mark.parametrize("opened", [stream_across_close_sync, stream_across_close])
def test_a_stream_open_across_the_handles_close_raises_at_its_next_step(fresh_dsn, sql, opened):
    first, next_step = opened(fresh_dsn)
    assert first[0] == "k0"
    # The unit already read with the first is not handed out: the loop would take the close
    # for the end of the memory.
    with pytest.raises(ValueError, match="^The translation memory handle is closed$"):
        next_step()
    wait_for_no_other_backend(sql)


def test_a_blocking_handle_closed_by_await_on_another_loop_closes_where_its_pools_live(
    fresh_dsn, sql
):
    memory = connect_sync(fresh_dsn, min_size=1)
    memory.setup_sync()
    asyncio.run(memory.close())
    with pytest.raises(ValueError, match="^The translation memory handle is closed$"):
        memory.match_sync(source="Open", source_locale="en", target_locale="de")
    wait_for_no_other_backend(sql)
