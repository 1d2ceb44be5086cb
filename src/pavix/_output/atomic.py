"""Atomic output files, the cancellation test and the cancellable worker runner.

Every writer produces its file inside ``atomic_output_path``: the bytes go to a staged file
in the target's own directory (without a name where the platform allows, so a killed process
leaves nothing behind), which replaces the target in one rename only when the writing block
ended without an error and without a cancellation request. A FIFO, a device or a socket at
the target is written into directly and never replaced; a writer that must seek (a ZIP
package) writes into an unnamed scratch file whose bytes go into it on success.
"""

import asyncio
import contextvars
import errno
import os
import shutil
import tempfile
import threading
from contextlib import AbstractContextManager
from pathlib import Path

from pavix._closing import close_iterator
from pavix._output.output_failures import naming_output, raise_naming
from pavix._public_home import public_home
from pavix.pavixcore import io as _native
from pavix.pavixcore import records as _records

__all__ = [
    "AsyncExportCancelled",
    "atomic_output_path",
    "atomic_output_from_source",
    "raise_if_cancelled",
    "reopenable_path",
    "run_cancellable_export",
]


class AsyncExportCancelled(Exception):
    """Ends a blocking body whose cancellation event was set."""


def raise_if_cancelled(cancellation):
    """Raises AsyncExportCancelled when the event is set; None never raises."""
    if cancellation is None:
        return
    flag = cancellation.is_set()
    if flag is True:
        raise AsyncExportCancelled
    _records.expect(flag, bool, "bool")


async def run_cancellable_export(worker_fn):
    """Runs ``worker_fn(event)`` on a worker thread; a cancellation of the caller sets the
    event and is raised only once the worker has stopped."""
    event = threading.Event()
    loop = asyncio.get_running_loop()
    context = contextvars.copy_context()

    async def run_worker():
        return await loop.run_in_executor(None, context.run, worker_fn, event)

    worker = loop.create_task(run_worker())
    try:
        return await asyncio.shield(worker)
    except asyncio.CancelledError:
        event.set()
        await _quiesce_cancelled_worker(worker)
        raise asyncio.CancelledError from None


async def _quiesce_cancelled_worker(worker):
    """Waits until the worker task is done, absorbing further cancellations of the caller,
    and drops its outcome."""
    while not worker.done():
        try:
            await asyncio.shield(worker)
        except asyncio.CancelledError:
            continue
        except Exception:
            return
    if worker.cancelled():
        return
    worker.exception()


# Set by a set of outputs published together (``pavix._formats._shared.locale_outputs``): it
# may hand a stream for a target of its own, a file without a name that it names at its
# commit, and takes it back once written (``open_unnamed(path, mode, encoding, newline)``,
# which returns none for a path it does not own, and ``keep(path, stream)``).
UNNAMED_OUTPUTS: contextvars.ContextVar = contextvars.ContextVar("unnamed_outputs", default=None)


class _AtomicOutput(AbstractContextManager):
    """The scoped writer that ``atomic_output_path`` returns; see the module docstring."""

    def __init__(self, path, mode, cancellation, encoding, newline, seekable):
        self._path = Path(path)
        self._mode = mode
        self._seekable = seekable
        # The unnamed file a seeking writer fills in place of a special file at the target.
        self._scratch = None
        self._cancellation = cancellation
        self._encoding = encoding
        self._newline = newline
        self._stream = None
        self._temporary_path = ""
        # The native output owns the descriptor: it closes it, never the stream, so a stream
        # that fails to open cannot leave the number to be closed twice.
        self._output = None

    def __enter__(self):
        owner = UNNAMED_OUTPUTS.get()
        if owner is not None:
            stream = owner.open_unnamed(self._path, self._mode, self._encoding, self._newline)
            if stream is not None:
                _show_name(stream, os.fspath(self._path))
                self._stream = stream
                self._temporary_path = os.fspath(self._path)
                return stream
        _make_parent_directory(self._path.parent)
        output = _native.create_output_file(os.fsencode(self._path))
        try:
            if output.in_place and self._seekable:
                stream = tempfile.TemporaryFile(
                    self._mode, encoding=self._encoding, newline=self._newline
                )
                self._scratch = stream
            else:
                stream = open(
                    output.descriptor,
                    self._mode,
                    encoding=self._encoding,
                    newline=self._newline,
                    closefd=False,
                )
        except BaseException:
            _native.discard_output(output)
            raise
        name = os.fsdecode(output.name)
        if self._scratch is None:
            _show_name(stream, name)
        self._stream = stream
        self._output = output
        self._temporary_path = name
        return stream

    def writer_target(self):
        """What a native writer that writes on its own is given: the output object while the
        stream writes straight into it, so the writer holds it for its whole run and nothing
        can discard it meanwhile; else the stream's descriptor (a file of a set published
        together, a scratch file)."""
        if self._output is not None and self._scratch is None:
            return self._output
        return self._stream.fileno()

    def __exit__(self, exc_type, exc_value, traceback):
        stream = self._stream
        try:
            try:
                if stream is not None and self._temporary_path and exc_type is None:
                    self._commit(stream)
            finally:
                self._clean_up(self._stream)
        except OSError as error:
            raise_naming(error, self._path)
        # A write of the block that found no room is raised naming the output.
        named = naming_output(exc_value, self._path) if exc_value is not None else None
        if named is not exc_value:
            raise named from exc_value
        return None

    def _commit(self, stream):
        output = self._output
        if output is None:
            # A file without a name: its set names it at the set's commit.
            raise_if_cancelled(self._cancellation)
            stream.flush()
            UNNAMED_OUTPUTS.get().keep(self._path, stream)
            self._stream = None
            self._temporary_path = ""
            return
        raise_if_cancelled(self._cancellation)
        stream.flush()
        if self._scratch is not None:
            _copy_descriptor(stream.fileno(), output.descriptor, self._cancellation)
        _native.sync_output(output)
        stream.close()
        raise_if_cancelled(self._cancellation)
        _native.publish_output(output)
        self._temporary_path = ""
        if not output.in_place:
            self._fsync_directory(self._path.parent)

    def _clean_up(self, stream):
        if stream is not None and not stream.closed:
            try:
                stream.close()
            except (OSError, ValueError):
                pass
        output, self._output = self._output, None
        if output is not None:
            # Drops an output that was not published; the descriptor is closed either way.
            _native.discard_output(output)
        self._stream = None
        self._scratch = None
        self._temporary_path = ""

    @staticmethod
    def _fsync_directory(path):
        _native.sync_directory(os.fsencode(path))


def _make_parent_directory(parent):
    try:
        parent.mkdir(parents=True, exist_ok=True)
    except FileExistsError:
        # A file in the parent's place: the path names no directory.
        raise NotADirectoryError(
            errno.ENOTDIR, os.strerror(errno.ENOTDIR), os.fspath(parent)
        ) from None


def _copy_descriptor(source, target, cancellation):
    """Copies the whole of the file `source` into `target` from its current position."""
    with open(source, "rb", closefd=False) as reader, open(target, "wb", closefd=False) as writer:
        reader.seek(0)
        while chunk := reader.read(shutil.COPY_BUFSIZE):
            raise_if_cancelled(cancellation)
            writer.write(chunk)


def reopenable_path(stream):
    """A path that opens the file under an output stream again (for code that takes a path):
    the descriptor's entry where the platform has one (also for a child process), else the
    staged file's name."""
    if os.path.isdir("/proc/self/fd"):
        return f"/proc/{os.getpid()}/fd/{stream.fileno()}"
    return stream.name


def _show_name(stream, name):
    # A stream opened over a descriptor is named by the number; writers and their error
    # messages expect a path: the staged file's while it has a name, else the target's.
    raw = getattr(stream, "buffer", stream)
    raw = getattr(raw, "raw", raw)
    raw.name = name


def atomic_output_path(
    path, mode="wb", *, cancellation=None, encoding=None, newline=None, seekable=False
):
    """A context manager whose stream replaces ``path`` atomically when the block succeeds.
    With ``seekable`` the stream can always seek, also for a pipe at the target."""
    _records.expect(mode, str, "str")
    _records.expect(encoding, (str, type(None)), "str or None")
    _records.expect(newline, (str, type(None)), "str or None")
    _records.expect(seekable, bool, "bool")
    return _AtomicOutput(path, mode, cancellation, encoding, newline, seekable)


def atomic_output_from_source(path, source, write, *, cancellation=None):
    """Replaces ``path`` atomically with the bytes ``write(descriptor)`` writes, reading the
    unit iterator ``source``. The source is closed before the file is published, so a source
    that fails to close publishes nothing; it is closed when writing fails too."""
    _output_from_source(path, source, write, cancellation, native=False)


def _native_output_from_source(path, source, write, *, cancellation=None):
    """``atomic_output_from_source`` for a native writer: ``write(output)`` is given what such a
    writer takes (``writer_target``), so that it holds the output for its whole write."""
    _output_from_source(path, source, write, cancellation, native=True)


def _output_from_source(path, source, write, cancellation, native):
    closed = False
    try:
        staging = atomic_output_path(path, "wb", cancellation=cancellation)
        with staging as stream:
            write(staging.writer_target() if native else stream.fileno())
            closed = True
            close_iterator(source)
    finally:
        if not closed:
            close_iterator(source)


public_home(
    "pavix.io.atomic",
    AsyncExportCancelled,
    atomic_output_path,
    atomic_output_from_source,
    raise_if_cancelled,
    reopenable_path,
    run_cancellable_export,
)
