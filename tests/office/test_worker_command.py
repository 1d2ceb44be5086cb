"""Running the office worker once with arguments: its error output, its exit status, its
time limit, and the digest check before anything starts."""

from __future__ import annotations

import asyncio
import hashlib
import json
import sys

import pytest
from office_worker_standin import process_state, standin_session

from pavix._formats._shared.office import process as worker
from pavix.office import (
    OfficeImportOptions,
    OfficeRuntimeUnavailable,
    OfficeTimeoutError,
    OfficeWorkerError,
)
from pavix.office.process import WorkerDiagnostics, run_worker_command


@pytest.fixture
def standin(tmp_path, monkeypatch):
    for standin in standin_session(tmp_path, monkeypatch):
        standin.mode("command")
        yield standin


def run(args=(), timeout=30.0):
    return asyncio.run(run_worker_command(list(args), timeout))


def test_arguments_reach_the_command_and_its_input_is_empty(standin):
    outcome = run(["--diagnostics", "two words"])
    assert outcome == WorkerDiagnostics(stderr="stdin=0", returncode=0)
    assert standin.entries()[0]["argv"] == ["--diagnostics", "two words"]


def test_a_large_standard_output_is_read_and_dropped(standin):
    standin.monkeypatch.setenv("STANDIN_STDOUT_BYTES", str(4 * 1024 * 1024))
    assert run().returncode == 0


def test_a_failing_command_quotes_its_last_64_kib(standin):
    said = "é" * 40000  # 80000 bytes; the tail starts inside no character
    standin.monkeypatch.setenv("STANDIN_STDERR", said)
    standin.monkeypatch.setenv("STANDIN_STATUS", "3")
    with pytest.raises(OfficeWorkerError) as caught:
        run()
    expected_tail = (said.encode() + b"stdin=0")[-65536:].decode("utf-8", "replace")
    assert str(caught.value) == "Office worker exited with status 3: " + expected_tail


def time_out_once_started(standin):
    """Runs the sleeping command until one run times out after the child has logged its
    start (on a loaded machine a short limit can end the child before it has begun); the
    pid of that child."""
    timeout = 0.3
    while True:
        standin.log.unlink(missing_ok=True)
        with pytest.raises(OfficeTimeoutError, match="^Office worker timed out$"):
            run(timeout=timeout)
        if standin.starts():
            return standin.starts()[0]
        timeout *= 2


@pytest.mark.parametrize("ignores_termination", [False, True])
def test_a_command_that_outlives_its_time_is_ended(standin, ignores_termination):
    standin.monkeypatch.setenv("STANDIN_SLEEP", "60")
    if ignores_termination:
        # The stand-in ignores SIGTERM before it logs its start.
        standin.monkeypatch.setenv("STANDIN_IGNORE_TERM", "1")
    assert process_state(time_out_once_started(standin)) is None


def test_a_digest_mismatch_starts_nothing(standin, tmp_path, monkeypatch):
    package = tmp_path / "site" / "pavix_office_runtime"
    package.mkdir(parents=True)
    (package / "__init__.py").write_text("")
    (package / "runtime.json").write_text(json.dumps({"protocol_major": 1, "sha256": "00"}))
    monkeypatch.syspath_prepend(str(tmp_path / "site"))
    monkeypatch.delitem(sys.modules, "pavix_office_runtime", raising=False)
    try:
        with pytest.raises(OfficeRuntimeUnavailable, match="digest mismatch"):
            run()
        with pytest.raises(OfficeRuntimeUnavailable, match="digest mismatch"):
            worker.extract_with_worker("x.docx", "docx", "en", None, OfficeImportOptions())
        assert standin.starts() == []
        # The right digest lets both start.
        digest = hashlib.sha256(standin.path.read_bytes()).hexdigest()
        (package / "runtime.json").write_text(json.dumps({"protocol_major": 1, "sha256": digest}))
        assert run().returncode == 0
        standin.mode("")
        worker.extract_with_worker("x.docx", "docx", "en", None, OfficeImportOptions())
        first = worker._persistent_worker_pid()
        # Another expected digest text is another identity: the worker is replaced.
        manifest = {"protocol_major": 1, "sha256": digest.upper()}
        (package / "runtime.json").write_text(json.dumps(manifest))
        worker.extract_with_worker("x.docx", "docx", "en", None, OfficeImportOptions())
        assert worker._persistent_worker_pid() not in (None, first)
        assert process_state(first) is None
    finally:
        sys.modules.pop("pavix_office_runtime", None)


def test_draining_no_stream_leaves_the_tail_empty():
    tail = worker._BoundedByteTail()
    asyncio.run(worker._drain_async_stream(None, tail))
    assert tail.text() == ""


@pytest.mark.parametrize("cancels", [1, 2])
@pytest.mark.parametrize("ignores_termination", [False, True])
def test_a_cancelled_command_leaves_no_child(standin, cancels, ignores_termination):
    standin.monkeypatch.setenv("STANDIN_SLEEP", "30")
    if ignores_termination:
        standin.monkeypatch.setenv("STANDIN_IGNORE_TERM", "1")

    async def cancel_while_running():
        task = asyncio.ensure_future(run_worker_command([], 60.0))
        while not standin.starts():
            await asyncio.sleep(0.02)
        await asyncio.sleep(0.2)
        for _ in range(cancels):
            task.cancel()
            await asyncio.sleep(0.05)
        with pytest.raises(asyncio.CancelledError):
            await task

    asyncio.run(cancel_while_running())
    # Ended and reaped by the call (the child itself would sleep for 30 s), not left running.
    assert process_state(standin.starts()[0]) is None
