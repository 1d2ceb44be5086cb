"""Running the office worker executable once with arguments (its self-check, its version):
its error output kept to a bounded tail, and its exit status."""

from __future__ import annotations

import asyncio
import contextlib
import dataclasses
import os
from collections.abc import Iterable
from typing import Any

from pavix._formats._shared.office.runtime import (
    executable_path,
    load_runtime_info,
    validate_executable_digest,
)
from pavix._reporting.table import ErrorCode, make_error
from pavix.pavixcore import office_worker as _native

_DIAGNOSTIC_TAIL_BYTES = 65536
_DIAGNOSTIC_READ_BYTES = 8192
_TERMINATION_GRACE_SECONDS = 2.0


class _BoundedByteTail:
    """The last bytes of a byte stream, at most ``max_bytes`` of them."""

    def __init__(self, max_bytes: int = _DIAGNOSTIC_TAIL_BYTES) -> None:
        self._tail = _native.ByteTail(max_bytes)

    def append(self, data: bytes) -> None:
        self._tail.append(data)

    def text(self) -> str:
        """The kept bytes as UTF-8 text, invalid sequences replaced."""
        return self._tail.text()


_StderrDrainer = _native.StderrDrainer


@dataclasses.dataclass(frozen=True)
class WorkerDiagnostics:
    """What a finished worker command left behind."""

    stderr: str = ""
    returncode: int | None = None


async def _drain_async_stream(stream: Any, tail: _BoundedByteTail) -> None:
    """Reads an asynchronous byte stream to its end into ``tail``."""
    if stream is None:
        return
    try:
        while chunk := await stream.read(_DIAGNOSTIC_READ_BYTES):
            tail.append(chunk)
    except (ConnectionError, OSError, ValueError):
        return


async def _end_child(process: Any) -> None:
    """Terminates the child, kills it after the grace period, and reaps it."""
    if process.returncode is None:
        with contextlib.suppress(ProcessLookupError):
            process.terminate()
        try:
            await asyncio.wait_for(process.wait(), _TERMINATION_GRACE_SECONDS)
        except TimeoutError:
            with contextlib.suppress(ProcessLookupError):
                process.kill()
    await process.wait()


async def _finish_despite_cancellation(awaitable: Any) -> None:
    """Awaits `awaitable` to its end; a cancellation meanwhile waits for it and is raised
    afterwards, rather than leaving the work half-done."""
    task = asyncio.ensure_future(awaitable)
    cancelled = False
    while True:
        try:
            await asyncio.shield(task)
            break
        except asyncio.CancelledError:
            if task.done():
                raise
            cancelled = True
    if cancelled:
        raise asyncio.CancelledError


async def run_worker_command(args: Iterable[str], timeout_seconds: float) -> WorkerDiagnostics:
    """Runs the worker executable once with ``args``; its error output and exit status."""
    info = load_runtime_info()
    executable = executable_path()
    validate_executable_digest(executable, info.sha256)
    process = await asyncio.create_subprocess_exec(
        os.fspath(executable),
        *args,
        stdin=asyncio.subprocess.PIPE,
        stdout=asyncio.subprocess.PIPE,
        stderr=asyncio.subprocess.PIPE,
        limit=_DIAGNOSTIC_READ_BYTES,
    )
    stdout_tail = _BoundedByteTail(1)
    stderr_tail = _BoundedByteTail()
    readers = [
        asyncio.ensure_future(_drain_async_stream(process.stdout, stdout_tail)),
        asyncio.ensure_future(_drain_async_stream(process.stderr, stderr_tail)),
    ]
    timed_out = False
    try:
        if process.stdin is not None:
            process.stdin.close()
        try:
            await asyncio.wait_for(process.wait(), timeout_seconds)
        except TimeoutError:
            timed_out = True
            await _end_child(process)
    except BaseException:
        # Cancelled (or failed) while the child runs: it is ended and reaped before the
        # cancellation goes on, whatever further cancellations arrive meanwhile.
        await _finish_despite_cancellation(_end_child(process))
        raise
    finally:
        await _finish_despite_cancellation(asyncio.gather(*readers, return_exceptions=True))
    if timed_out:
        raise make_error(ErrorCode.office_worker_timed_out)
    result = WorkerDiagnostics(stderr=stderr_tail.text(), returncode=process.returncode)
    if result.returncode != 0:
        raise make_error(
            ErrorCode.office_worker_exited_with_status, result.returncode, result.stderr
        )
    return result
