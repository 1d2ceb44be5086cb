"""One memory handle shared by many threads or tasks of mixed kinds, across its close or its
server stopped and started again: every call ends, in a result or a pavix error; none succeeds
after the close has returned; every call begun after the server is back succeeds; and nothing
of the driver or its pool reaches the program's stderr or its logging handlers. Each case runs
in a program of its own (shared_handle_child.py), judged by its report; the server is a
cluster of this module's own, since the cases stop it."""

import json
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
