"""One running office worker as the client sees it: its child, the runner of its frames and
the reader of its error stream, with the startup, idle and total deadlines of a request."""

from __future__ import annotations

import contextlib
import dataclasses
import time
import uuid
from pathlib import Path
from typing import Any

from pavix._formats._shared.office.commands import _TERMINATION_GRACE_SECONDS
from pavix._formats._shared.office.options import OfficeImportOptions
from pavix._formats._shared.office.protocol import (
    FrameType,
    ProtocolFrame,
    decode_frame,
    encode_frame,
)
from pavix._formats._shared.office.runtime import PROTOCOL_MAJOR, PROTOCOL_MINOR
from pavix._reporting.table import ErrorCode, make_error

_CLIENT_NAME = "pavix-python"
_CLIENT_VERSION = "0.5.3"
_CLOSE_WAIT_SECONDS = 1.0


class _TimedOperationExpired(Exception):
    """An operation outlasted its window (turned into OfficeTimeoutError by the session)."""


@dataclasses.dataclass
class _WorkerSession:
    """One running worker: its child, input/output runner, error-stream reader and limits."""

    process: Any
    runner: Any
    stderr_drainer: Any
    identity: tuple[Path, str]
    owner_pid: int
    total_deadline: float
    startup_deadline: float
    idle_timeout_seconds: float

    def configure_request(self, options: OfficeImportOptions, started: float) -> None:
        self.total_deadline = started + options.timeout_seconds
        self.idle_timeout_seconds = options.idle_timeout_seconds

    def write_frame(
        self,
        frame: ProtocolFrame,
        max_frame_bytes: int,
        *,
        startup: bool = False,
        cancellation: Any = None,
    ) -> None:
        self._execute(
            lambda seconds: self.runner.write(
                encode_frame(frame, max_frame_bytes), seconds, cancellation
            ),
            startup=startup,
        )

    def read_frame(
        self, max_frame_bytes: int, *, startup: bool = False, cancellation: Any = None
    ) -> ProtocolFrame:
        data = self._execute(
            lambda seconds: self.runner.read(max_frame_bytes, seconds, cancellation),
            startup=startup,
        )
        return decode_frame(data, max_frame_bytes)

    def close(self) -> None:
        """The graceful end: the worker sees its input end and gets a second to exit."""
        try:
            try:
                self.process.close_stdin()
                exited = self.process.wait(_CLOSE_WAIT_SECONDS)
            except OSError:
                exited = None
            if exited is None:
                _terminate_worker(self.process)
        finally:
            self.stderr_drainer.finish()
            self.runner.close()

    def terminate(self) -> None:
        """The forced end; harmless on a session that has ended already."""
        try:
            _terminate_worker(self.process)
        finally:
            self.stderr_drainer.finish()
            self.runner.close()

    def detach_after_fork(self) -> None:
        with contextlib.suppress(OSError):
            self.process.detach_after_fork()

    def _execute(self, operation: Any, *, startup: bool) -> Any:
        label, seconds = self._timeout_window(startup=startup)
        try:
            return operation(seconds)
        except _TimedOperationExpired:
            self.terminate()
            raise make_error(ErrorCode.office_worker_timeout, label) from None

    def _timeout_window(self, *, startup: bool) -> tuple[str, float]:
        now = time.monotonic()
        total_left = self.total_deadline - now
        if startup:
            label, seconds = "startup", self.startup_deadline - now
        else:
            label, seconds = "idle", self.idle_timeout_seconds
        if seconds >= total_left:
            label, seconds = "total", total_left
        if seconds <= 0:
            self.terminate()
            raise make_error(ErrorCode.office_worker_timeout, label)
        return label, seconds


def _hello_frame(request_id: uuid.UUID) -> ProtocolFrame:
    return ProtocolFrame(
        FrameType.HELLO,
        request_id,
        {
            "required": {
                "client": _CLIENT_NAME,
                "client_version": _CLIENT_VERSION,
                "protocol_major": PROTOCOL_MAJOR,
                "protocol_minor": PROTOCOL_MINOR,
            },
            "optional": {"debug": False},
        },
    )


def _validate_request(frame: ProtocolFrame, request_id: uuid.UUID) -> None:
    if frame.request_id != request_id:
        raise make_error(ErrorCode.office_worker_request_id_mismatch)


def _expect_frame(
    session: _WorkerSession,
    frame_type: int,
    request_id: uuid.UUID,
    max_frame_bytes: int,
    *,
    startup: bool = False,
    cancellation: Any = None,
) -> ProtocolFrame:
    frame = session.read_frame(max_frame_bytes, startup=startup, cancellation=cancellation)
    _validate_request(frame, request_id)
    if frame.frame_type != frame_type:
        raise make_error(ErrorCode.expected_office_worker_frame_got, frame_type, frame.frame_type)
    return frame


def _terminate_worker(process: Any) -> None:
    """Ends a child, politely first."""
    if process.poll() is not None:
        return
    process.terminate()
    if process.wait(_TERMINATION_GRACE_SECONDS) is None:
        process.kill()
        if process.wait(_TERMINATION_GRACE_SECONDS) is None:
            raise make_error(ErrorCode.office_worker_did_not_exit_after, process.pid)
