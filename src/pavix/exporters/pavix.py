"""The interchange exporter: documents written as ".pavix" text through the native writer.

The native writer opens its file by path, so the output goes through a scoped hidden
temporary file of this module that replaces the target by one rename only on success.
"""

from __future__ import annotations

import asyncio
import os
import secrets
import stat
import threading
from collections.abc import Iterator
from contextlib import contextmanager
from pathlib import Path
from typing import Any, Protocol

from pavix._closing import close_iterator as _close_iterator
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.parse.write._awaitables import coroutine_function as _coroutine_function
from pavix.pavixcore import records as _records

__all__ = ["export_pavix", "export_pavix_async"]

Structure = BaseStructure | StreamingStructure

_expect = _records.expect
_DOCUMENTS = "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"
_TEMPORARY_ATTEMPTS = 128


class _FileModeSetter(Protocol):
    def __call__(self, descriptor: int, mode: int, /) -> None: ...


class _Closable(Protocol):
    def close(self) -> None: ...


_FILE_MODE_SETTER: _FileModeSetter | None = getattr(os, "fchmod", None)


class _AsyncExportCancelled(Exception):
    """Ends a cancelled run inside ``_export_pavix``; never leaves it."""


# ---------------------------------------------------------------------------------------
# Atomic output by path


def _cancel_requested(cancellation: Any) -> bool:
    if cancellation is None:
        return False
    flag = cancellation.is_set()
    _expect(flag, bool, "bool")
    return flag


def _remove_if_present(path: Path) -> None:
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass


def _create_temporary_path(path: Path) -> Path:
    """An empty hidden file beside ``path`` carrying the target's permission bits."""
    preserved = None
    if os.name != "nt":
        try:
            preserved = stat.S_IMODE(os.stat(path).st_mode)
        except FileNotFoundError:
            preserved = None
    for _ in range(_TEMPORARY_ATTEMPTS):
        candidate = path.parent / f".{path.name}.{secrets.token_hex(8)}.tmp"
        try:
            descriptor = os.open(candidate, os.O_CREAT | os.O_EXCL | os.O_RDWR, 0o666)
        except FileExistsError:
            continue
        try:
            if preserved is not None:
                if _FILE_MODE_SETTER is None:
                    raise OSError("descriptor mode preservation is unavailable on this platform")
                _FILE_MODE_SETTER(descriptor, preserved)
        except BaseException:
            os.close(descriptor)
            _remove_if_present(candidate)
            raise
        os.close(descriptor)
        return candidate
    raise FileExistsError(f"could not allocate a temporary output beside {path}")


def _sync_directory(directory: Path) -> None:
    flag = getattr(os, "O_DIRECTORY", None)
    if flag is None:
        return
    descriptor = os.open(directory, flag)
    try:
        os.fsync(descriptor)
    finally:
        os.close(descriptor)


def _is_special_file(path: Path) -> bool:
    """A FIFO, a device or a socket at ``path`` (or behind a link there)."""
    try:
        mode = os.stat(path).st_mode
    except (FileNotFoundError, NotADirectoryError):
        return False
    return not (stat.S_ISREG(mode) or stat.S_ISDIR(mode))


@contextmanager
def _atomic_native_path(path: Path, cancellation: Any) -> Iterator[Path]:
    """Yields a fresh temporary path; on a clean exit syncs it and renames it over ``path``,
    unless cancellation was requested, in which case it is removed and the target kept. A
    special file is never replaced: its own path is yielded, and the native writer writes
    into it."""
    path.parent.mkdir(parents=True, exist_ok=True)
    if _is_special_file(path):
        yield path
        return
    temporary: Path | None = None
    try:
        temporary = _create_temporary_path(path)
        yield temporary
        if _cancel_requested(cancellation):
            _remove_if_present(temporary)
            temporary = None
            return
        with open(temporary, "r+b") as handle:
            os.fsync(handle.fileno())
        if _cancel_requested(cancellation):
            _remove_if_present(temporary)
            temporary = None
            return
        os.replace(temporary, path)
        _sync_directory(path.parent)
    except BaseException:
        if temporary is not None:
            _remove_if_present(temporary)
        raise


# ---------------------------------------------------------------------------------------
# Exporter


def _raise_if_cancelled(cancellation: Any) -> None:
    if _cancel_requested(cancellation):
        raise _AsyncExportCancelled


def _iter_items(document: Structure) -> Any:
    if type(document) is BaseStructure:
        return document.data.items()
    return document.items


def _abort_quietly(writer: Any) -> None:
    try:
        writer.abort()
    except BaseException:  # noqa: S110 - the error that ended the run is the one reported
        pass


def _export_pavix(document: Structure, filepath: Any, cancellation: Any) -> None:
    """Writes the document's units unchanged; a cancelled run ends without an error and with
    nothing written (callers report the cancellation through the shared helper)."""
    _expect(document, (BaseStructure, StreamingStructure), _DOCUMENTS)
    path = Path(filepath)
    iterator = iter(_iter_items(document))
    try:
        with _atomic_native_path(path, cancellation) as temporary:
            from pavix._nativeformat import PavixWriter

            writer = PavixWriter(
                os.fspath(temporary),
                document.source_locale,
                document.target_locale,
                document.target_locales,
                document.format_version,
                document.export_origin,
                document.export_timestamp,
                document.source_language,
                document.target_language,
                document.target_languages,
                document.extensions,
            )
            try:
                for item in iterator:
                    if type(item) is not tuple or len(item) != 2:
                        _expect(item, (), "tuple[str, pavix.data.structure.Data]")
                    unit_id, unit = item
                    _expect(unit_id, str, "str")
                    _expect(unit, Data, "pavix.data.structure.Data")
                    _raise_if_cancelled(cancellation)
                    writer.write(unit_id, unit)
                _raise_if_cancelled(cancellation)
                writer.close()
                _raise_if_cancelled(cancellation)
            except _AsyncExportCancelled:
                _abort_quietly(writer)
            except BaseException:
                _abort_quietly(writer)
                raise
    finally:
        _close_iterator(iterator)


def export_pavix(document: Structure, filepath: Any, *, resolve_placeholders: bool = True) -> None:
    """Writes the document as an interchange text file, atomically."""
    from pavix.export_projection import prepare_export_document
    from pavix.exporters._cancellation import run_cancellable_body

    _expect(document, (BaseStructure, StreamingStructure), _DOCUMENTS)
    _expect(resolve_placeholders, bool, "bool")
    projected = prepare_export_document(document, resolve_placeholders=resolve_placeholders)
    run_cancellable_body(_export_pavix, projected, filepath, cancellation=None)


async def _quiesce_cancelled_worker(worker: asyncio.Future) -> None:
    """Waits for the worker to finish, absorbing further cancellations; drops its outcome."""
    while not worker.done():
        try:
            await asyncio.shield(worker)
        except asyncio.CancelledError:
            continue
        except BaseException:
            return
    if worker.cancelled():
        return
    try:
        worker.result()
    except BaseException:  # noqa: S110 - nobody is left to receive it
        pass


@_coroutine_function
def export_pavix_async(
    document: Structure, filepath: Any, *, resolve_placeholders: bool = True
) -> Any:
    """``export_pavix`` on a worker thread; cancelling the wait stops the worker, leaves the
    old target and raises the cancellation once the worker has stopped. The arguments are
    checked at the call."""
    _expect(document, (BaseStructure, StreamingStructure), _DOCUMENTS)
    _expect(resolve_placeholders, bool, "bool")
    return _export_pavix_async(document, filepath, resolve_placeholders)


async def _export_pavix_async(document: Structure, filepath: Any, resolve_placeholders: bool):
    from pavix.export_projection import prepare_export_document
    from pavix.exporters._cancellation import run_cancellable_body

    event = threading.Event()
    projected = prepare_export_document(document, resolve_placeholders=resolve_placeholders)
    loop = asyncio.get_running_loop()
    worker = loop.run_in_executor(
        None,
        lambda: run_cancellable_body(_export_pavix, projected, filepath, cancellation=event),
    )
    try:
        await asyncio.shield(worker)
    except asyncio.CancelledError:
        event.set()
        await _quiesce_cancelled_worker(worker)
        raise asyncio.CancelledError from None
