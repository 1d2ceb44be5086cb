"""Run by test_cancelled_close.py in a fresh interpreter: a handle's close is cancelled while it
waits for a call in flight (a read held on a lock of the unit table by another session). The
program then calls the handle again, lets the call in flight go on, and waits for the server to
end the handle's sessions.

Argument: a JSON object with ``dsn``, ``handle`` ("async": made by ``connect``; "sync": made by
``connect_sync`` and closed by ``await close()`` on the program's own loop) and ``hang`` (how
long a step may take). Last on stdout comes one line, "@report " and a JSON list of the events
in the order they came.
"""

import asyncio
import json
import logging
import sys
import time
from pathlib import Path

import psycopg
from psycopg.conninfo import make_conninfo

sys.path.insert(0, str(Path(__file__).parent))

from tm_documents import document  # noqa: E402

from pavix._reporting.logger import logger  # noqa: E402
from pavix.db.connection import connect, connect_sync  # noqa: E402

APPLICATION = "cancelled-close"
SESSIONS = (
    "SELECT count(*) FROM pg_stat_activity"
    " WHERE datname = current_database() AND application_name = %s"
)
WAITING = (
    "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
    " AND application_name = %s AND wait_event_type = 'Lock'"
)
# The first words the handle logs once its close refuses new calls: a handle of connect before
# its door shuts, one of connect_sync as its loop begins to wait for the calls in flight.
CLOSE_BEGUN = {"async": "Closing database connection pools", "sync": "The handle closes once its"}


class Begun(logging.Handler):
    """Says on the program's loop when the close has begun, whichever thread logs it."""

    def __init__(self, words, loop, event):
        super().__init__(logging.DEBUG)
        self.words, self.loop, self.event = words, loop, event

    def emit(self, record):
        if record.getMessage().startswith(self.words):
            self.loop.call_soon_threadsafe(self.event.set)


async def until(condition, hang):
    """Waits for ``condition`` of the server's tables to hold; False when it never does."""
    deadline = time.monotonic() + hang
    while not condition():
        if time.monotonic() > deadline:
            return False
        await asyncio.sleep(0.02)
    return True


async def main(config):
    events = []
    dsn, hang = config["dsn"], config["hang"]
    own = make_conninfo(dsn, application_name=APPLICATION)
    if config["handle"] == "async":
        memory = await connect(own, pool_size=2, min_size=1)
    else:
        memory = connect_sync(own, pool_size=2, min_size=1)
    await memory.setup()
    await memory.load(document([("k0", "Open the file", "Datei öffnen")]), progress=False)
    begun = asyncio.Event()
    logger.addHandler(Begun(CLOSE_BEGUN[config["handle"]], asyncio.get_running_loop(), begun))
    logger.setLevel(logging.DEBUG)
    with psycopg.connect(dsn) as holder, psycopg.connect(dsn, autocommit=True) as observer:

        def count(statement):
            return observer.execute(statement, (APPLICATION,)).fetchone()[0]

        holder.execute("LOCK TABLE translation_units IN ACCESS EXCLUSIVE MODE")
        call = asyncio.create_task(memory.to_document(source_locale="en", target_locale="de"))
        if await until(lambda: count(WAITING) == 1, hang):
            events.append("call waits")
        closing = asyncio.create_task(memory.close())
        await asyncio.wait_for(begun.wait(), hang)
        events.append("close begun")
        closing.cancel()
        try:
            await closing
        except asyncio.CancelledError:
            events.append("close cancelled")
        try:
            await memory.match(source="Open the file", source_locale="en", target_locale="de")
            events.append("new call served")
        except ValueError as error:
            events.append(["new call refused", str(error)])
        events.append(["sessions open", count(SESSIONS) > 0])
        holder.rollback()
        events.append("lock released")
        events.append(["call ended", sorted((await call).data)])
        released = await until(lambda: count(SESSIONS) == 0, hang)
        events.append("sessions released" if released else "sessions still open")
    return events


if __name__ == "__main__":
    events = asyncio.run(main(json.loads(sys.argv[1])))
    sys.stdout.write("@report " + json.dumps(events) + "\n")
