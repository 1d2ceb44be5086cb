"""One memory handle shared by many threads or tasks of mixed kinds, across its close or its
server stopped and started again: every call ends, in a result or a pavix error; none succeeds
after the close has returned; every call begun after the server is back succeeds; and nothing
of the driver or its pool reaches the program's stderr or its logging handlers. Each case runs
in a program of its own (shared_handle_child.py), judged by its report; the server is a
cluster of this module's own, since the cases stop it."""

import asyncio
import json
import logging
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import uuid
from pathlib import Path

import psycopg
import pytest
from test_server_gone import PG_BIN, as_owner
from tm_documents import document

from pavix._reporting.logger import logger
from pavix.db.connection import connect, connect_sync
from pavix.db.load import load_turn
from pavix.db.load import loading as load_room

CHILD = Path(__file__).with_name("shared_handle_child.py")
# What a step of a case may take at most: a detector of a hang (a call waiting on the pool,
# whose own limit the program sets far beyond it), generous for a loaded machine.
HANG_DETECTOR = 180.0
# The errors a call may end in, each pavix's own: the server gone or the call cut by it, and
# the closed handle.
PAVIX_ERRORS = {"ConnectionError", "TimeoutError", "ValueError"}
CLOSED = "The translation memory handle is closed"


class Cluster:
    """A throwaway cluster on a Unix socket in a folder of its own, stopped and started again
    by the cases."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="pvx-shared-")
        if os.getuid() == 0:
            shutil.chown(self.folder, "postgres")
        self.data = os.path.join(self.folder, "data")
        subprocess.run(
            as_owner([f"{PG_BIN}/initdb", "-D", self.data, "-U", "postgres", "--auth=trust"]),
            check=True,
            capture_output=True,
        )
        self.start()

    def control(self, *arguments):
        subprocess.run(
            as_owner([f"{PG_BIN}/pg_ctl", "-D", self.data, "-w", *arguments]),
            check=True,
            capture_output=True,
        )

    def start(self):
        options = f"-c listen_addresses='' -k {self.folder} -p 5432 -c fsync=off"
        self.control("-l", os.path.join(self.folder, "log"), "-o", options, "start")

    def stop(self, mode):
        self.control("-m", mode, "stop")

    def dsn(self, dbname="postgres"):
        return f"host={self.folder} port=5432 user=postgres dbname={dbname}"

    def new_database(self):
        name = f"pavix_{uuid.uuid4().hex[:12]}"
        with psycopg.connect(self.dsn(), autocommit=True) as admin:
            admin.execute(f'CREATE DATABASE "{name}"')
        return self.dsn(name)

    def remove(self):
        subprocess.run(
            as_owner([f"{PG_BIN}/pg_ctl", "-D", self.data, "-m", "immediate", "stop"]),
            capture_output=True,
        )
        shutil.rmtree(self.folder, ignore_errors=True)


@pytest.fixture(scope="module")
def cluster():
    if not os.path.exists(os.path.join(PG_BIN, "initdb")):
        if os.environ.get("CI"):
            pytest.fail(f"no PostgreSQL binaries in {PG_BIN}")
        pytest.skip(f"no PostgreSQL binaries in {PG_BIN} (set PAVIX_PG_BIN)")
    made = Cluster()
    try:
        yield made
    finally:
        made.remove()


class Program:
    """The case's program: its stdout read line by line on a thread of its own, so that each
    step is waited for within the hang detector."""

    def __init__(self, config):
        self.child = subprocess.Popen(
            [sys.executable, str(CHILD), json.dumps(config)],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            text=True,
        )
        self.lines = queue.Queue()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.child.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def expect(self, word):
        """Waits for the program to say ``word``, within the hang detector (the package's own
        log lines come on stdout too)."""
        deadline = time.monotonic() + HANG_DETECTOR
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                self.fail(f"a call hung: the program did not say {word}")
            if line is None:
                self.fail(f"the program ended before it said {word}")
            if line == word:
                return

    def tell(self, word):
        self.child.stdin.write(word + "\n")
        self.child.stdin.flush()

    def report(self):
        self.expect("@report")
        line = self.lines.get(timeout=HANG_DETECTOR)
        status, err = self._end()
        assert status == 0, err
        return json.loads(line), err

    def fail(self, why):
        self.child.kill()
        _, err = self._end()
        pytest.fail(f"{why}; its stderr: {err}")

    def _end(self):
        """The program's exit status and stderr, once it has ended; its pipes closed."""
        self.child.stdin.close()
        err = self.child.stderr.read()
        status = self.child.wait(timeout=HANG_DETECTOR)
        self.reader.join(timeout=HANG_DETECTOR)
        self.child.stdout.close()
        self.child.stderr.close()
        return status, err


CASES = [
    # (handle, workers, event, the program's logging)
    (handle, workers, event, "none" if workers == 8 else "root")
    for handle in ("sync", "async")
    for workers in (8, 16)
    for event in ("close", "fast", "immediate")
]


@pytest.mark.parametrize(
    ("handle", "workers", "event", "logging"),
    CASES,
    ids=[f"{h}-{w}-{e}-logging {g}" for h, w, e, g in CASES],
)
def test_a_shared_handle_across_its_close_or_its_servers_restart(
    cluster, handle, workers, event, logging
):
    config = {
        "dsn": cluster.new_database(),
        "handle": handle,
        "workers": workers,
        "event": event,
        "logging": logging,
    }
    program = Program(config)
    program.expect("@running")
    if event != "close":
        cluster.stop(event)
        program.tell("stopped")
        program.expect("@seen")
        cluster.start()
        program.tell("back")
    report, err = program.report()
    calls, marks = report["calls"], report["marks"]
    errors = [call for call in calls if call["outcome"] == "error"]
    # Every error is pavix's own, with its own words: none of the driver's or the pool's.
    assert [
        (call["kind"], call["module"], call["class"], call["message"])
        for call in errors
        if call["module"] != "builtins"
        or call["class"] not in PAVIX_ERRORS
        or not call["message"].startswith("The translation memory")
    ] == []
    if event == "close":
        closed = marks["closed"]
        # A call begun once the close had returned is refused at once.
        late = [call for call in calls if call["start"] > closed]
        assert late and all(call.get("message") == CLOSED for call in late), late
        if handle == "async":
            # The tasks share one loop: a call that ended after the close returned did so in
            # the order the counter says, and none of them succeeded.
            assert [c for c in calls if c["end"] > closed and c["outcome"] == "ok"] == []
    else:
        # The server's loss was met by every worker, and every call begun once it was back
        # succeeded.
        assert any(call["start"] > marks["stopped"] for call in errors)
        after = [call for call in calls if call["start"] > marks["back"]]
        assert len(after) >= 2 * workers
        assert [call for call in after if call["outcome"] != "ok"] == []
    assert err == ""
    assert report["driver"] == []


# The first words the handle logs once its close refuses new calls: a handle of connect as its
# close begins, one of connect_sync as its loop begins to wait for the calls in flight.
CLOSE_BEGUN = {
    "connect": "Closing database connection pools",
    "connect_sync": "The handle closes once its 1 calls in flight have ended",
}


class Said(logging.Handler):
    """Sets ``event`` once the package logs a line beginning with ``words``."""

    def __init__(self, words, event):
        super().__init__(logging.DEBUG)
        self.words, self.event = words, event

    def emit(self, record):
        if record.getMessage().startswith(self.words):
            self.event.set()


@pytest.fixture
def close_begun():
    """Gives, for a handle kind, the event set once a close of such a handle refuses calls."""
    installed = []

    def watch(handle):
        begun = threading.Event()
        installed.append(Said(CLOSE_BEGUN[handle], begun))
        logger.addHandler(installed[-1])
        return begun

    level = logger.level
    logger.setLevel(logging.DEBUG)
    yield watch
    for handler in installed:
        logger.removeHandler(handler)
    logger.setLevel(level)


@pytest.fixture
def load_waits(monkeypatch):
    """Set once a load waits for its locale's turn, which another session holds."""
    waiting = threading.Event()
    wait_for_turn = load_turn.wait_for_turn

    async def reported(*arguments):
        waiting.set()
        return await wait_for_turn(*arguments)

    monkeypatch.setattr(load_turn, "wait_for_turn", reported)
    return waiting


QUERY = {"source": "Open the file 7", "source_locale": "en", "target_locale": "de"}
LOADED = document([(f"n{n}", f"New unit {n}", f"Neue Einheit {n}") for n in range(5)])


def begun_while_a_call_waits_blocking(dsn, load_waits, begun):
    events = []
    memory = connect_sync(dsn, min_size=1)
    memory.setup_sync()
    with psycopg.connect(dsn) as holder:
        holder.execute(load_room._LOAD_LOCK, ("en",))
        loader = threading.Thread(
            target=lambda: events.append(
                ("load ended", memory.load_sync(LOADED, progress=False).units_written)
            )
        )
        loader.start()
        assert load_waits.wait(HANG_DETECTOR), "the load never waited for its turn"
        events.append("load waits for its turn")
        closer = threading.Thread(target=memory.close_sync)
        closer.start()
        assert begun.wait(HANG_DETECTOR), "the close never began"
        events.append("close begun")
        try:
            memory.match_sync(**QUERY)
            events.append("match served")
        except ValueError as error:
            events.append(("match refused", str(error)))
        events.append("turn released")
    loader.join(HANG_DETECTOR)
    closer.join(HANG_DETECTOR)
    assert not closer.is_alive(), "the close never returned"
    return events


def begun_while_a_call_waits_awaited(dsn, load_waits, begun):
    events = []

    async def run():
        memory = await connect(dsn, min_size=1)
        await memory.setup()
        with psycopg.connect(dsn) as holder:
            holder.execute(load_room._LOAD_LOCK, ("en",))
            loading = asyncio.create_task(memory.load(LOADED, progress=False))
            assert await asyncio.to_thread(load_waits.wait, HANG_DETECTOR)
            events.append("load waits for its turn")
            closing = asyncio.create_task(memory.close())
            assert await asyncio.to_thread(begun.wait, HANG_DETECTOR)
            events.append("close begun")
            try:
                await memory.match(**QUERY)
                events.append("match served")
            except ValueError as error:
                events.append(("match refused", str(error)))
            events.append("turn released")
        events.append(("load ended", (await loading).units_written))
        await closing

    asyncio.run(run())
    return events


@pytest.mark.parametrize(
    ("handle", "run"),
    [
        ("connect_sync", begun_while_a_call_waits_blocking),
        ("connect", begun_while_a_call_waits_awaited),
    ],
)
def test_a_call_begun_while_close_waits_for_a_call_in_flight_is_refused_at_once(
    fresh_dsn, load_waits, close_begun, handle, run
):
    """A load waits for its locale's turn, which another session holds, when the handle's
    close begins: a match begun then is refused at once, before the turn comes free, and the
    close returns once the load has stored its units."""
    events = run(fresh_dsn, load_waits, close_begun(handle))
    assert events == [
        "load waits for its turn",
        "close begun",
        ("match refused", CLOSED),
        "turn released",
        ("load ended", 5),
    ]
