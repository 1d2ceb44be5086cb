"""The persistent office worker and the exchanges with it.

At most one worker child runs per operating-system process. It is started on the first
request, reused while its owner process, its identity (resolved executable path and expected
digest) and its liveness hold, and discarded after any failed request. Every exchange holds
the process-wide worker lock from start to end. The child, its pipes and its two threads are
native; a caller waits for each frame with the interpreter lock released, in slices of
``_CANCELLATION_POLL_SECONDS``, testing its cancellation event and deadlines between them.
"""

from __future__ import annotations

import asyncio
import atexit
import contextlib
import dataclasses
import os
import threading
import time
import uuid
from collections.abc import Iterable, Iterator, Mapping
from pathlib import Path
from typing import Any, Protocol

from pavix._closing import close_iterator as _close_iterator
from pavix._formats._shared.office.errors import (
    OfficeWorkerError,
)
from pavix._formats._shared.office.models import OfficeExportResult, OfficeWarning
from pavix._formats._shared.office.options import OfficeExportOptions, OfficeImportOptions
from pavix._formats._shared.office.protocol import (
    FrameType,
    ProtocolFrame,
    data_to_unit_payload,
    decode_frame,
    encode_frame,
    target_tags_from_data,
    unit_payload_to_data,
)
from pavix._formats._shared.office.runtime import (
    PROTOCOL_MAJOR,
    PROTOCOL_MINOR,
    executable_path,
    load_runtime_info,
    validate_executable_digest,
)
from pavix._formats._shared.public_home import public_home
from pavix._reporting.table import ErrorCode, error_text, make_error
from pavix.data.structure import Data
from pavix.io.atomic import raise_if_cancelled
from pavix.pavixcore import office_worker as _native

__all__ = [
    "WorkerDiagnostics",
    "extract_with_worker",
    "extract_with_worker_iter",
    "reinsert_with_worker",
    "run_worker_command",
    "worker_available",
]

_DIAGNOSTIC_TAIL_BYTES = 65536
_DIAGNOSTIC_READ_BYTES = 8192
_CANCELLATION_POLL_SECONDS = 0.05
_CLIENT_NAME = "pavix-python"
_CLIENT_VERSION = "0.5.3"
_TERMINATION_GRACE_SECONDS = 2.0
_CLOSE_WAIT_SECONDS = 1.0
_EXIT_LOCK_WAIT_SECONDS = 1.0

# ---- error-stream capture ----------------------------------------------------------------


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


# ---- the session -------------------------------------------------------------------------


class _TimedOperationExpired(Exception):
    """An operation outlasted its window (turned into OfficeTimeoutError by the session)."""


_OperationRunner = _native.OperationRunner


class _ClosableIterator(Protocol):
    def __iter__(self) -> Iterator[Any]: ...
    def __next__(self) -> Any: ...
    def close(self) -> None: ...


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


# ---- lifecycle ---------------------------------------------------------------------------

_WORKER_LOCK = threading.Lock()
_PERSISTENT_WORKER: _WorkerSession | None = None
# The thread on which a lazy worker stream, which keeps the lock between its units, is
# suspended in its consumer's hands; None while no such stream waits.
_SUSPENDED_STREAM_THREAD: int | None = None


def worker_available() -> bool:
    """Whether the worker executable can be located; starts nothing."""
    try:
        path = executable_path()
    except Exception:
        return False
    return os.path.exists(path)


def _use_worker() -> bool:
    """Whether an office operation goes to the worker, decided anew at every call."""
    if os.environ.get("PAVIX_OFFICE_BACKEND", "").lower() == "python":
        return False
    return worker_available()


def _worker_identity() -> tuple[Path, str]:
    info = load_runtime_info()
    return executable_path().resolve(), info.sha256


def _terminate_worker(process: Any) -> None:
    """Ends a child, politely first."""
    if process.poll() is not None:
        return
    process.terminate()
    if process.wait(_TERMINATION_GRACE_SECONDS) is None:
        process.kill()
        if process.wait(_TERMINATION_GRACE_SECONDS) is None:
            raise make_error(ErrorCode.office_worker_did_not_exit_after, process.pid)


def _start_worker(
    options: OfficeImportOptions,
    started: float,
    identity: tuple[Path, str],
    cancellation: Any,
) -> _WorkerSession:
    path, digest = identity
    validate_executable_digest(path, digest)
    process = _native.ChildProcess(os.fspath(path), [])
    if not process.has_stderr:
        _terminate_worker(process)
        raise make_error(ErrorCode.office_worker_stderr_unavailable)
    drainer = _StderrDrainer(process, _DIAGNOSTIC_TAIL_BYTES)
    runner = _OperationRunner(process, drainer)
    session = _WorkerSession(
        process=process,
        runner=runner,
        stderr_drainer=drainer,
        identity=identity,
        owner_pid=os.getpid(),
        total_deadline=started + options.timeout_seconds,
        startup_deadline=started + options.startup_timeout_seconds,
        idle_timeout_seconds=options.idle_timeout_seconds,
    )
    try:
        request_id = uuid.uuid4()
        session.write_frame(
            _hello_frame(request_id),
            options.max_frame_bytes,
            startup=True,
            cancellation=cancellation,
        )
        _expect_frame(
            session,
            FrameType.READY,
            request_id,
            options.max_frame_bytes,
            startup=True,
            cancellation=cancellation,
        )
    except BaseException:
        session.terminate()
        raise
    return session


def _discard_worker(session: _WorkerSession) -> None:
    global _PERSISTENT_WORKER
    if _PERSISTENT_WORKER is session:
        _PERSISTENT_WORKER = None
    session.terminate()


def _acquire_worker_lock(cancellation: Any) -> None:
    # Waiting here for a stream only this thread can go on reading would never end.
    if _SUSPENDED_STREAM_THREAD == threading.get_ident():
        raise make_error(ErrorCode.office_worker_held_by_stream)
    if cancellation is None:
        _WORKER_LOCK.acquire()
        return
    raise_if_cancelled(cancellation)
    while not _WORKER_LOCK.acquire(timeout=_CANCELLATION_POLL_SECONDS):
        raise_if_cancelled(cancellation)
    try:
        raise_if_cancelled(cancellation)
    except BaseException:
        _WORKER_LOCK.release()
        raise


@contextlib.contextmanager
def _worker_request(
    options: OfficeImportOptions, cancellation: Any = None
) -> Iterator[_WorkerSession]:
    """One worker request: the lock held and a started, configured worker in hand."""
    global _PERSISTENT_WORKER
    _acquire_worker_lock(cancellation)
    lock = _WORKER_LOCK
    try:
        session: _WorkerSession | None = None
        try:
            started = time.monotonic()
            identity = _worker_identity()
            current = _PERSISTENT_WORKER
            if current is not None and current.owner_pid != os.getpid():
                # Inherited through a fork the hook did not see: the worker is the parent's,
                # so it is let go of, never signalled.
                _PERSISTENT_WORKER = None
                current.detach_after_fork()
                current = None
            if current is not None and (
                current.identity != identity or current.process.poll() is not None
            ):
                _discard_worker(current)
                current = None
            if current is None:
                session = _start_worker(options, started, identity, cancellation)
                _PERSISTENT_WORKER = session
            else:
                session = current
                session.configure_request(options, started)
            yield session
        except BaseException:
            if session is not None and session.owner_pid == os.getpid():
                _discard_worker(session)
            raise
    finally:
        lock.release()


def _shutdown_worker() -> None:
    """The exit hook: closes an idle worker, leaving one that is still serving alone."""
    global _PERSISTENT_WORKER
    if not _WORKER_LOCK.acquire(timeout=_EXIT_LOCK_WAIT_SECONDS):
        return
    try:
        session, _PERSISTENT_WORKER = _PERSISTENT_WORKER, None
        if session is not None:
            session.close()
    finally:
        _WORKER_LOCK.release()


def _reset_worker_after_fork() -> None:
    """In a forked child: forget the parent's worker, which still belongs to the parent."""
    global _PERSISTENT_WORKER, _WORKER_LOCK, _SUSPENDED_STREAM_THREAD
    session, _PERSISTENT_WORKER = _PERSISTENT_WORKER, None
    _WORKER_LOCK = threading.Lock()
    _SUSPENDED_STREAM_THREAD = None
    if session is not None:
        session.detach_after_fork()


def _persistent_worker_pid() -> int | None:
    with _WORKER_LOCK:
        session = _PERSISTENT_WORKER
        if (
            session is not None
            and session.owner_pid == os.getpid()
            and session.process.poll() is None
        ):
            return session.process.pid
        return None


atexit.register(_shutdown_worker)
if hasattr(os, "register_at_fork"):
    os.register_at_fork(after_in_child=_reset_worker_after_fork)


# ---- payload readers ---------------------------------------------------------------------


def _required(payload: dict) -> dict:
    required = payload.get("required")
    if not isinstance(required, dict):
        raise make_error(ErrorCode.office_worker_frame_missing_required_object)
    return required


def _error_message(payload: dict) -> str:
    required = payload.get("required")
    if isinstance(required, dict) and isinstance(required.get("message"), str):
        return required["message"]
    return error_text(ErrorCode.office_worker_failed)


def _optional_string(values: Mapping[str, Any], key: str) -> str | None:
    value = values.get(key)
    if value is None or isinstance(value, str):
        return value
    raise make_error(ErrorCode.office_worker_optional_field_not_string, key)


def _int_value(value: Any) -> int:
    if isinstance(value, int):
        return int(value)
    if isinstance(value, str):
        return int(value, 10)
    return 0


def _text_form(value: Any) -> str:
    return value if isinstance(value, str) else str(value)


# ---- extraction --------------------------------------------------------------------------


def _extract_request(
    request_id: uuid.UUID,
    source_path: Any,
    file_format: str,
    source_locale: str,
    target_locale: str | None,
    options: OfficeImportOptions,
) -> ProtocolFrame:
    return ProtocolFrame(
        FrameType.EXTRACT_REQUEST,
        request_id,
        {
            "required": {
                "format": file_format,
                "source_path": os.fspath(source_path),
                "source_locale": source_locale,
                "target_locale": target_locale,
                "options": _options_payload(options),
            }
        },
    )


def _extraction_frames(
    session: _WorkerSession, request_id: uuid.UUID, options: OfficeImportOptions
) -> Iterator[ProtocolFrame]:
    """The reply frames of an extraction up to DONE (not included); fails on the others."""
    while True:
        frame = session.read_frame(options.max_frame_bytes)
        _validate_request(frame, request_id)
        kind = frame.frame_type
        if kind == FrameType.DONE:
            return
        if kind == FrameType.ERROR:
            raise OfficeWorkerError(_error_message(frame.payload))
        if kind == FrameType.WARNING:
            _warning_from_payload(frame.payload)
            continue
        if kind not in (FrameType.DOCUMENT_START, FrameType.UNIT):
            raise make_error(ErrorCode.unexpected_office_worker_frame, kind)
        yield frame


class _UnitBudget:
    """The reader's limits on what an extraction hands out, applied to the worker's units:
    no unit longer than max_text_unit_chars, and no more unit text (ids and sources, in UTF-8
    bytes) than the package may inflate to, which bounds the number of units too."""

    def __init__(self, options: OfficeImportOptions) -> None:
        self._max_chars = options.max_text_unit_chars
        self._left = options.max_uncompressed_bytes

    def take(self, unit: tuple[str, Data]) -> tuple[str, Data]:
        unit_id, data = unit
        source = data.source or ""
        if len(source) > self._max_chars:
            raise make_error(ErrorCode.office_worker_unit_exceeds_max_text, unit_id)
        self._left -= len(unit_id.encode("utf-8", "surrogatepass")) + len(
            source.encode("utf-8", "surrogatepass")
        )
        if self._left < 0:
            raise make_error(ErrorCode.office_worker_units_exceed_max_uncompressed)
        return unit


def extract_with_worker(
    source_path: os.PathLike | str,
    file_format: str,
    source_locale: str,
    target_locale: str | None,
    options: OfficeImportOptions,
) -> tuple[str, list[tuple[str, Data]]]:
    """The worker's source fingerprint and every unit of the package, read eagerly."""
    request_id = uuid.uuid4()
    with _worker_request(options) as session:
        session.write_frame(
            _extract_request(
                request_id, source_path, file_format, source_locale, target_locale, options
            ),
            options.max_frame_bytes,
        )
        fingerprint = ""
        units: list[tuple[str, Data]] = []
        budget = _UnitBudget(options)
        for frame in _extraction_frames(session, request_id, options):
            if frame.frame_type == FrameType.UNIT:
                units.append(budget.take(unit_payload_to_data(frame.payload)))
            else:
                fingerprint = _text_form(_required(frame.payload).get("source_fingerprint", ""))
    return fingerprint, units


def extract_with_worker_iter(
    source_path: os.PathLike | str,
    file_format: str,
    source_locale: str,
    target_locale: str | None,
    options: OfficeImportOptions,
    *,
    consumed_on_this_thread: bool = True,
) -> Iterator[tuple[str, Data]]:
    """The package's units, each handed out as soon as its frame arrives.

    The worker stays taken while the consumer holds a unit. When the consumer runs on the
    thread that resumes the stream (``consumed_on_this_thread``), a second worker request on
    that thread meanwhile fails at once with RuntimeError instead of waiting for ever; the
    asynchronous imports resume their streams on pool threads and pass False.
    """
    global _SUSPENDED_STREAM_THREAD
    request_id = uuid.uuid4()
    with _worker_request(options) as session:
        session.write_frame(
            _extract_request(
                request_id, source_path, file_format, source_locale, target_locale, options
            ),
            options.max_frame_bytes,
        )
        budget = _UnitBudget(options)
        for frame in _extraction_frames(session, request_id, options):
            if frame.frame_type == FrameType.UNIT:
                unit = budget.take(unit_payload_to_data(frame.payload))
                if consumed_on_this_thread:
                    _SUSPENDED_STREAM_THREAD = threading.get_ident()
                try:
                    yield unit
                finally:
                    _SUSPENDED_STREAM_THREAD = None


# ---- reinsertion -------------------------------------------------------------------------


def _options_payload(options: OfficeImportOptions) -> dict[str, Any]:
    payload: dict[str, Any] = {
        "max_frame_bytes": options.max_frame_bytes,
        "max_unit_bytes": options.max_unit_bytes,
        "max_zip_entries": options.max_zip_entries,
        "max_compressed_bytes": options.max_compressed_bytes,
        "max_uncompressed_bytes": options.max_uncompressed_bytes,
        "max_compression_ratio": float(options.max_compression_ratio),
        "max_text_unit_chars": options.max_text_unit_chars,
    }
    for flag in _INCLUDE_FLAGS:
        payload[flag] = bool(getattr(options, flag))
    if isinstance(options, OfficeExportOptions):
        payload["max_translation_units"] = options.max_translation_units
        payload["max_translation_bytes"] = options.max_translation_bytes
        payload["missing_translation_policy"] = str(options.missing_translation_policy.value)
        payload["extra_translation_policy"] = str(options.extra_translation_policy.value)
    return payload


_INCLUDE_FLAGS = (
    "include_headers_footers",
    "include_comments",
    "include_slides",
    "include_speaker_notes",
    "include_notes",
    "include_slide_masters",
    "include_slide_layouts",
    "include_notes_masters",
    "include_handout_masters",
    "include_master_layout_content",
    "include_alt_text",
    "include_charts",
    "include_diagrams",
    "include_document_metadata",
    "include_hidden_slides",
)


def _warning_from_payload(payload: dict) -> OfficeWarning:
    required = _required(payload)
    code, message = required.get("code"), required.get("message")
    if not isinstance(code, str) or not isinstance(message, str):
        raise make_error(ErrorCode.office_worker_warning_missing_code_message)
    optional = payload.get("optional")
    if optional is None:
        optional = {}
    elif not isinstance(optional, dict):
        raise make_error(ErrorCode.office_worker_warning_optional_value_not)
    members = optional.get("extensions")
    extensions: dict[str, str] = {}
    if isinstance(members, dict):
        for key, value in members.items():
            if not isinstance(value, str):
                raise make_error(ErrorCode.office_worker_warning_extension_not_string)
            extensions[key] = value
    elif members is not None:
        raise make_error(ErrorCode.office_worker_warning_extensions_value_not)
    unit_id = _optional_string(optional, "unit_id")
    part = _optional_string(optional, "part")
    return OfficeWarning(code, message, unit_id, part, extensions)


def _validate_translation_limits(options: OfficeExportOptions) -> None:
    for name in ("max_text_unit_chars", "max_translation_units", "max_translation_bytes"):
        if getattr(options, name) < 1:
            raise make_error(ErrorCode.office_limit_below_one, name)


def _translation_text(data: Data, target_locale: str | None) -> str:
    if target_locale and target_locale in data.targets:
        text = data.targets[target_locale].text
    else:
        text = data.target
    return text if text is not None else ""


def _translation_size(unit_id: str, source: str, target: str) -> int:
    return len(unit_id.encode()) + len(source.encode()) + len(target.encode())


def reinsert_with_worker(
    source_path: os.PathLike | str,
    output_path: os.PathLike | str,
    file_format: str,
    translations: Mapping[str, Data] | Iterable[tuple[str, Data]],
    target_locale: str | None,
    options: OfficeExportOptions,
    cancellation: Any = None,
) -> OfficeExportResult:
    """Has the worker write a translated copy of the package to ``output_path``."""
    items = iter(translations.items()) if isinstance(translations, Mapping) else iter(translations)
    try:
        _validate_translation_limits(options)
        return _reinsert_with_worker_items(
            source_path, output_path, file_format, items, target_locale, options, cancellation
        )
    finally:
        _close_iterator(items)


def _places_codes(data: Data, target_locale: str | None) -> bool:
    """Whether the unit holds inline codes (a paragraph's fields and links, read by the built-in
    reader) in its source or its translation: the worker's payload carries text alone, so the
    worker could only drop them."""
    target = target_tags_from_data(data, target_locale)
    parts = [] if data.tags is None else list(data.tags.source_parts)
    parts += [] if target is None else list(target.parts)
    return any(hasattr(part, "ref") for part in parts)


def _reinsert_with_worker_items(
    source_path: os.PathLike | str,
    output_path: os.PathLike | str,
    file_format: str,
    items: Iterator[tuple[str, Data]],
    target_locale: str | None,
    options: OfficeExportOptions,
    cancellation: Any,
) -> OfficeExportResult:
    request_id = uuid.uuid4()
    limit = options.max_frame_bytes
    with _worker_request(options, cancellation) as session:
        request = {
            "format": file_format,
            "source_path": os.fspath(source_path),
            "output_path": os.fspath(output_path),
            "target_locale": target_locale,
            "options": _options_payload(options),
        }
        session.write_frame(
            ProtocolFrame(FrameType.REINSERT_REQUEST, request_id, {"required": request}),
            limit,
            cancellation=cancellation,
        )
        total = 0
        for number, (unit_id, data) in enumerate(items, 1):
            raise_if_cancelled(cancellation)
            if number > options.max_translation_units:
                raise make_error(
                    ErrorCode.office_translations_exceed_unit_count, options.max_translation_units
                )
            text = _translation_text(data, target_locale)
            if _places_codes(data, target_locale):
                raise make_error(
                    ErrorCode.office_worker_cannot_place_codes, unit_id, os.fspath(source_path)
                )
            if len(text) > options.max_text_unit_chars:
                raise make_error(ErrorCode.office_translation_exceeds_max_text_unit)
            try:
                total += _translation_size(unit_id, data.source, text)
            except UnicodeEncodeError:
                # A lone surrogate: refused by its unit, as every writer refuses it.
                raise make_error(ErrorCode.office_unit_not_utf8, unit_id) from None
            if total > options.max_translation_bytes:
                raise make_error(
                    ErrorCode.office_translations_exceed_byte_count, options.max_translation_bytes
                )
            session.write_frame(
                ProtocolFrame(
                    FrameType.TRANSLATION_UNIT,
                    request_id,
                    data_to_unit_payload(unit_id, data, target_locale),
                ),
                limit,
                cancellation=cancellation,
            )
        raise_if_cancelled(cancellation)
        session.write_frame(
            ProtocolFrame(FrameType.TRANSLATION_END, request_id, {"required": {}}),
            limit,
            cancellation=cancellation,
        )
        result: OfficeExportResult | None = None
        warnings: list[OfficeWarning] = []
        while True:
            frame = session.read_frame(limit, cancellation=cancellation)
            _validate_request(frame, request_id)
            kind = frame.frame_type
            if kind == FrameType.RESULT:
                required = _required(frame.payload)
                result = OfficeExportResult(
                    output_path=output_path,  # type: ignore[arg-type]
                    units_written=_int_value(required.get("units_written")),
                    source_fingerprint=_text_form(required.get("source_fingerprint", "")),
                    output_bytes=_int_value(required.get("output_bytes")),
                )
            elif kind == FrameType.WARNING:
                warnings.append(_warning_from_payload(frame.payload))
            elif kind == FrameType.DONE:
                if result is None:
                    raise make_error(ErrorCode.office_worker_completed_reinsertion_without_result)
                break
            elif kind == FrameType.ERROR:
                raise OfficeWorkerError(_error_message(frame.payload))
            else:
                raise make_error(ErrorCode.unexpected_office_worker_frame, kind)
    return dataclasses.replace(result, warnings=tuple(warnings))


# ---- commands ----------------------------------------------------------------------------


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


# Named, printed and pickled under the public path they have always had.
public_home(
    "pavix.office.process",
    WorkerDiagnostics,
    extract_with_worker,
    extract_with_worker_iter,
    reinsert_with_worker,
    run_worker_command,
    worker_available,
)
