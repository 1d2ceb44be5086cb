"""The persistent office worker against the stand-in: handshake, reuse and retirement,
timeouts, cancellation, the error-stream tail, and the process table after exit and fork."""

from __future__ import annotations

import errno
import os
import select
import signal
import subprocess
import sys
import textwrap
import threading
import time

import pytest
from office_worker_standin import process_state, processes_running, standin_session

from pavix._formats._shared.office import process as worker
from pavix.io.atomic import AsyncExportCancelled
from pavix.office import (
    OfficeImportOptions,
    OfficeProtocolError,
    OfficeTimeoutError,
    OfficeWorkerError,
)

OPTIONS = OfficeImportOptions()


@pytest.fixture
def standin(tmp_path, monkeypatch):
    yield from standin_session(tmp_path, monkeypatch)


def extract(options=OPTIONS):
    return worker.extract_with_worker("in.docx", "docx", "en", None, options)


def assert_gone(pid):
    """The child is neither running nor left as a zombie in the process table."""
    assert process_state(pid) is None


def test_requests_reuse_one_worker(standin):
    assert worker._persistent_worker_pid() is None
    extract()
    pid = worker._persistent_worker_pid()
    extract()
    assert worker._persistent_worker_pid() == pid
    assert standin.starts() == [pid]
    assert [frame["type"] for frame in standin.frames()] == [1, 3, 3]
    hello = standin.frames()[0]
    assert hello["payload"] == {
        "required": {
            "client": "pavix-python",
            "client_version": "0.5.3",
            "protocol_major": 1,
            "protocol_minor": 0,
        },
        "optional": {"debug": False},
    }
    assert (hello["flags"], hello["version"]) == (1, [1, 0])


def test_a_dead_idle_worker_is_replaced(standin):
    extract()
    first = worker._persistent_worker_pid()
    # A process descriptor turns readable when the process ends: no polling.
    ended = os.pidfd_open(first)
    try:
        os.kill(first, signal.SIGKILL)
        select.select([ended], [], [])
    finally:
        os.close(ended)
    extract()
    second = worker._persistent_worker_pid()
    assert second not in (None, first)
    assert_gone(first)


def test_a_new_executable_retires_the_old_worker(standin, tmp_path):
    extract()
    first = worker._persistent_worker_pid()
    other = tmp_path / "other"
    other.mkdir()
    copy = other / "pavix-office"
    copy.write_bytes(standin.path.read_bytes())
    copy.chmod(0o755)
    standin.monkeypatch.setenv("PAVIX_OFFICE_WORKER", str(copy))
    extract()
    assert worker._persistent_worker_pid() != first
    assert_gone(first)


def test_a_worker_of_another_process_is_let_go_not_signalled(standin):
    standin.mode("linger")  # stays alive after its input ends
    extract()
    inherited = worker._PERSISTENT_WORKER
    inherited.owner_pid = -1  # as if this process were a fork the hook did not see
    try:
        extract()
        assert worker._persistent_worker_pid() not in (None, inherited.process.pid)
        assert process_state(inherited.process.pid) not in (None, "Z")
        assert not inherited.process.has_stdin and not inherited.process.has_stdout
    finally:
        inherited.owner_pid = os.getpid()
        inherited.terminate()


def test_an_executable_that_cannot_start_gives_the_platforms_error(standin):
    standin.path.chmod(0o644)
    with pytest.raises(PermissionError) as raised:
        extract()
    assert raised.value.errno == errno.EACCES
    assert raised.value.strerror == f"{os.strerror(errno.EACCES)}: '{standin.path}'"
    assert worker._persistent_worker_pid() is None


@pytest.mark.parametrize(
    ("mode", "error", "message"),
    [
        ("bad_magic", OfficeProtocolError, "Invalid Office protocol frame magic"),
        ("bad_version", OfficeProtocolError, "Unsupported Office protocol major version: 2"),
        ("foreign_ready", OfficeProtocolError, "Office worker request ID mismatch"),
        ("truncated", OfficeWorkerError, "Office worker ended unexpectedly: "),
        ("error_hello", OfficeProtocolError, "Expected Office worker frame 2, got 21"),
        (
            "exit_early",
            OfficeWorkerError,
            "Office worker ended unexpectedly: cannot start: missing runtime\n",
        ),
    ],
)
def test_handshake_failures_end_the_worker(standin, mode, error, message):
    standin.mode(mode)
    with pytest.raises(error) as caught:
        extract()
    assert str(caught.value) == message
    assert worker._persistent_worker_pid() is None
    for pid in standin.starts():
        assert_gone(pid)


@pytest.mark.parametrize(
    ("mode", "options", "label"),
    [
        ("hang_hello", OfficeImportOptions(startup_timeout_seconds=0.3), "startup"),
        ("hang_hello", OfficeImportOptions(timeout_seconds=0.3), "total"),
        ("", OfficeImportOptions(idle_timeout_seconds=0), "idle"),
        ("", OfficeImportOptions(idle_timeout_seconds=0, timeout_seconds=0), "total"),
    ],
)
def test_timeouts_carry_their_label(standin, mode, options, label):
    standin.mode(mode)
    if not mode:
        extract()  # a worker idles in the slot; the next request's first frame times out
    with pytest.raises(OfficeTimeoutError, match=f"^Office worker {label} timeout$"):
        extract(options)
    assert worker._persistent_worker_pid() is None
    for pid in standin.starts():
        assert_gone(pid)


@pytest.mark.parametrize(
    ("startup", "startup_left", "idle", "total_left", "window"),
    [
        (True, 10.0, 30.0, 120.0, ("startup", 10.0)),
        (True, 10.0, 30.0, 5.0, ("total", 5.0)),
        (True, 10.0, 30.0, 10.0, ("total", 10.0)),
        (False, 10.0, 30.0, 120.0, ("idle", 30.0)),
        (False, 10.0, 30.0, 30.0, ("total", 30.0)),
    ],
)
def test_time_windows(monkeypatch, startup, startup_left, idle, total_left, window):
    monkeypatch.setattr(worker.time, "monotonic", lambda: 1000.0)
    session = worker._WorkerSession(
        process=None,
        runner=None,
        stderr_drainer=None,
        identity=(None, ""),
        owner_pid=os.getpid(),
        total_deadline=1000.0 + total_left,
        startup_deadline=1000.0 + startup_left,
        idle_timeout_seconds=idle,
    )
    assert session._timeout_window(startup=startup) == window


def test_a_silent_request_times_out_idle(standin):
    standin.reply([{"hang": True}])
    with pytest.raises(OfficeTimeoutError, match="^Office worker idle timeout$"):
        extract(OfficeImportOptions(idle_timeout_seconds=0.3))
    assert_gone(standin.starts()[0])


@pytest.mark.parametrize("mode", ["ignore_term", "grandchild"])
def test_a_stubborn_worker_is_still_retired(standin, mode):
    # ignore_term: the worker must be killed after the termination request; grandchild: a
    # grandchild keeps the worker's pipes open, which must not keep the client's threads.
    standin.mode(mode)
    extract()
    standin.reply([{"hang": True}])
    try:
        with pytest.raises(OfficeTimeoutError, match="^Office worker idle timeout$"):
            extract(OfficeImportOptions(idle_timeout_seconds=0.3))
        assert_gone(standin.starts()[0])
    finally:
        for pid in processes_running("time.sleep(60) # grandchild"):
            os.kill(pid, signal.SIGKILL)


def test_cancellation_ends_a_waiting_read_and_the_worker(standin, tmp_path):
    extract()
    standin.reply([{"hang": True}])
    cancellation = threading.Event()
    source = tmp_path / "in.docx"
    source.write_bytes(b"PK")
    threading.Timer(0.2, cancellation.set).start()
    with pytest.raises(AsyncExportCancelled):
        worker.reinsert_with_worker(
            source,
            tmp_path / "out.docx",
            "docx",
            {},
            None,
            worker.OfficeExportOptions(idle_timeout_seconds=600, timeout_seconds=600),
            cancellation,
        )
    assert worker._persistent_worker_pid() is None
    assert_gone(standin.starts()[0])


def test_cancellation_while_another_thread_holds_the_lock(standin):
    cancellation = threading.Event()
    with worker._WORKER_LOCK:
        threading.Timer(0.1, cancellation.set).start()
        with pytest.raises(AsyncExportCancelled):
            with worker._worker_request(OPTIONS, cancellation):
                pytest.fail("the request must not start")
    assert standin.starts() == []


def test_a_set_event_starts_nothing(standin):
    cancellation = threading.Event()
    cancellation.set()
    with pytest.raises(AsyncExportCancelled):
        with worker._worker_request(OPTIONS, cancellation):
            pytest.fail("the request must not start")
    assert standin.starts() == []


def test_a_stderr_flood_is_quoted_by_its_last_64_kib(standin):
    standin.mode("flood")
    with pytest.raises(OfficeWorkerError) as caught:
        extract()
    prefix = "Office worker ended unexpectedly: "
    said = str(caught.value)[len(prefix) :]
    assert str(caught.value).startswith(prefix)
    assert said == "x" * (65536 - 4) + "LAST"


def test_full_pipes_in_both_directions_do_not_deadlock(standin):
    # 2 MiB of diagnostics between large units: the worker blocks unless both its output
    # and its error stream are drained while the client waits.
    unit = {"type": 17, "payload": {"required": {"unit_id": "u", "source": "y" * 100000}}}
    standin.reply(
        [{"stderr_bytes": 2 * 1024 * 1024}]
        + [unit] * 30
        + [{"stderr_bytes": 1024 * 1024}, {"type": 22, "payload": {}}]
    )
    _, units = extract()
    assert len(units) == 30 and units[0][1].source == "y" * 100000


def test_runner_and_tail_basics(standin):
    extract()
    session = worker._PERSISTENT_WORKER
    session.runner.close()
    session.runner.close()
    with pytest.raises(OfficeWorkerError, match="^Office worker I/O runner is closed$"):
        session.runner.read(100, 1.0)
    worker._discard_worker(session)
    session.terminate()  # again: harmless


@pytest.mark.parametrize(
    ("appends", "kept", "pieces"),
    [
        ([70000], 65536, 1),
        ([40000, 30000], 65536, 2),
        ([100, 65536], 65536, 1),
        ([b""], 0, 0),
        ([10, 20], 30, 2),
    ],
)
def test_bounded_tail_keeps_the_last_bytes(appends, kept, pieces):
    tail = worker._native.ByteTail(65536)
    stream = b""
    for index, item in enumerate(appends):
        data = item if isinstance(item, bytes) else bytes([65 + index % 26]) * item
        stream += data
        tail.append(data)
    assert (tail.raw(), tail.size, tail.pieces) == (stream[-kept:] if kept else b"", kept, pieces)


@pytest.mark.parametrize(
    ("max_bytes", "data", "text"),
    [
        (4, b"", ""),
        (2, "✓".encode(), "\ufffd\ufffd"),  # the tail starts inside the character
        (4, "aé✓".encode(), "\ufffd✓"),
        (8, b"ok\xffok", "ok\ufffdok"),
    ],
)
def test_bounded_tail_text_replaces_broken_sequences(max_bytes, data, text):
    tail = worker._BoundedByteTail(max_bytes)
    tail.append(data)
    assert tail.text() == text == data[-max_bytes:].decode("utf-8", "replace")


@pytest.mark.parametrize("size", [0, -1])
def test_bounded_tail_needs_a_positive_size(size):
    with pytest.raises(ValueError, match="^max_bytes must be positive$"):
        worker._BoundedByteTail(size)


SCRIPT = textwrap.dedent(
    """
    import os, sys
    from pavix._formats._shared.office import process
    from pavix.office import OfficeImportOptions
    process.extract_with_worker("in.docx", "docx", "en", None, OfficeImportOptions())
    parent_worker = process._persistent_worker_pid()
    print(parent_worker, flush=True)
    if sys.argv[1] == "fork":
        child = os.fork()
        if child == 0:
            assert process._PERSISTENT_WORKER is None
            assert not process._WORKER_LOCK.locked()
            process.extract_with_worker("in.docx", "docx", "en", None, OfficeImportOptions())
            print(process._persistent_worker_pid(), flush=True)
            os._exit(0)
        os.waitpid(child, 0)
        process.extract_with_worker("in.docx", "docx", "en", None, OfficeImportOptions())
        assert process._persistent_worker_pid() == parent_worker
    """
)


@pytest.mark.parametrize("how", ["exit", "fork"])
def test_exit_and_fork_leave_no_worker_behind(standin, how):
    if how == "exit":
        # A worker that outstays the end of its input: only the exit hook's termination
        # ends it before the test looks at the process table.
        standin.mode("linger")
    done = subprocess.run(
        [sys.executable, "-c", SCRIPT, how], capture_output=True, text=True, timeout=60
    )
    assert done.returncode == 0, done.stderr
    pids = [int(line) for line in done.stdout.split()]
    assert len(pids) == (2 if how == "fork" else 1) and len(set(pids)) == len(pids)
    assert sorted(standin.starts()) == sorted(pids)
    for pid in pids:
        # The exit hook closed the worker's input; a worker forked away is ended by the
        # exit hook of the child that started it.
        deadline = time.monotonic() + 10
        while process_state(pid) is not None and time.monotonic() < deadline:
            time.sleep(0.05)
        assert process_state(pid) is None
    assert processes_running(str(standin.path)) == []


INTERRUPTED = textwrap.dedent(
    """
    import json, os, signal, sys
    # A suite started from a background job hands its children SIGINT ignored.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    from pavix._formats._shared.office import process
    from pavix.office import OfficeImportOptions
    options = OfficeImportOptions(idle_timeout_seconds=3600, timeout_seconds=3600)
    process.extract_with_worker("in.docx", "docx", "en", None, options)
    with open(os.environ["STANDIN_REPLY"], "w") as reply:
        json.dump([{"hang": True}], reply)
    try:
        print("ready", flush=True)
        process.extract_with_worker("in.docx", "docx", "en", None, options)
    except KeyboardInterrupt:
        print("interrupted", process._persistent_worker_pid(), flush=True)
    """
)


def test_ctrl_c_ends_a_wait_for_the_worker(standin):
    child = subprocess.Popen([sys.executable, "-c", INTERRUPTED], stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "ready\n"
        # The stand-in logs each request it reads: the second extraction is then waiting.
        while [frame["type"] for frame in standin.frames()].count(3) < 2:
            assert child.poll() is None
            time.sleep(0.01)
        child.send_signal(signal.SIGINT)
        # Without the signal the wait would last the hour of its timeouts; the bound only
        # keeps a broken build from hanging the suite.
        rest, _ = child.communicate(timeout=300)
        assert rest == "interrupted None\n"
    finally:
        child.kill()
        child.wait()
        for pid in standin.starts():
            if process_state(pid) not in (None, "Z"):
                os.kill(pid, signal.SIGKILL)
    assert_gone(standin.starts()[0])
