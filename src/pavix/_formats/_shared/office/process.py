"""The persistent office worker and the exchanges with it.

At most one worker child runs per operating-system process. It is started on the first
request, reused while its owner process, its identity (resolved executable path and expected
digest) and its liveness hold, and discarded after any failed request. Every exchange holds
the process-wide worker lock from start to end. The child, its pipes and its two threads are
native; a caller waits for each frame with the interpreter lock released, in slices of
``_CANCELLATION_POLL_SECONDS``, testing its cancellation event and deadlines between them.
One child's session is in ``session``, the frames' payloads in ``payloads``, a single run of
the executable in ``commands``.
"""

from __future__ import annotations

import atexit
import contextlib
import dataclasses
import os
import threading
import time
import uuid
from collections.abc import Iterable, Iterator, Mapping
from pathlib import Path
from typing import Any

from pavix._closing import close_iterator as _close_iterator
from pavix._formats._shared.office.commands import (
    _DIAGNOSTIC_TAIL_BYTES,
    WorkerDiagnostics,
    run_worker_command,
)
from pavix._formats._shared.office.commands import _BoundedByteTail as _BoundedByteTail
from pavix._formats._shared.office.commands import (
    _drain_async_stream as _drain_async_stream,
)
from pavix._formats._shared.office.errors import OfficeWorkerError
from pavix._formats._shared.office.models import OfficeExportResult, OfficeWarning
from pavix._formats._shared.office.options import OfficeExportOptions, OfficeImportOptions
from pavix._formats._shared.office.payloads import (
    _error_message,
    _extract_request,
    _int_value,
    _options_payload,
    _places_codes,
    _required,
    _text_form,
    _translation_size,
    _translation_text,
    _validate_translation_limits,
    _warning_from_payload,
)
from pavix._formats._shared.office.protocol import (
    FrameType,
    ProtocolFrame,
    data_to_unit_payload,
    unit_payload_to_data,
)
from pavix._formats._shared.office.runtime import (
    executable_path,
    load_runtime_info,
    validate_executable_digest,
)
from pavix._formats._shared.office.session import (
    _expect_frame,
    _hello_frame,
    _terminate_worker,
    _validate_request,
    _WorkerSession,
)
from pavix._formats._shared.office.session import (
    # Raised by the native runner, which names it by this module's public path.
    _TimedOperationExpired as _TimedOperationExpired,
)
from pavix._output.atomic import raise_if_cancelled
from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import Data
from pavix.pavixcore import office_worker as _native

__all__ = [
    "WorkerDiagnostics",
    "extract_with_worker",
    "extract_with_worker_iter",
    "reinsert_with_worker",
    "run_worker_command",
    "worker_available",
]

_CANCELLATION_POLL_SECONDS = 0.05
_EXIT_LOCK_WAIT_SECONDS = 1.0

_StderrDrainer = _native.StderrDrainer
_OperationRunner = _native.OperationRunner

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

# ---- extraction --------------------------------------------------------------------------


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


public_home(
    "pavix.office.process",
    WorkerDiagnostics,
    extract_with_worker,
    extract_with_worker_iter,
    reinsert_with_worker,
    run_worker_command,
    worker_available,
)
