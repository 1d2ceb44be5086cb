"""The caller's source package as a file for one operation, with its fingerprint.

A path is read where it is; bytes and streams are copied into an unnamed temporary file that
this process or the worker reopens through its descriptor, so a killed process leaves nothing
behind.
"""

from __future__ import annotations

import contextlib
import hashlib
import os
import tempfile
from collections.abc import Iterator
from pathlib import Path
from typing import Any, NamedTuple

from pavix._output.atomic import raise_if_cancelled, reopenable_path
from pavix._output.source_fingerprint import source_fingerprint
from pavix._reporting.table import ErrorCode, make_error

_COPY_BUFFER_BYTES = 1048576


class _SourceFile(NamedTuple):
    """A source package available as a file for one operation."""

    path: Path
    fingerprint: str
    # The file status of a source given by path, taken before it was first read: compared
    # once the package is written, it tells a source saved meanwhile.
    status: tuple[int, int, int, int, int] | None = None


def _sha256_file(path: Path, limit: int, cancellation: Any) -> str:
    digest = hashlib.sha256()
    total = 0
    with open(path, "rb") as stream:
        while True:
            raise_if_cancelled(cancellation)
            chunk = stream.read(_COPY_BUFFER_BYTES)
            if not chunk:
                break
            total += len(chunk)
            if total > limit:
                raise make_error(ErrorCode.office_source_exceeds_max_compressed_bytes)
            digest.update(chunk)
    return "sha256:" + digest.hexdigest()


@contextlib.contextmanager
def _materialize_source(
    source: Any, options: Any, cancellation: Any = None
) -> Iterator[_SourceFile]:
    raise_if_cancelled(cancellation)
    limit = options.max_compressed_bytes
    if isinstance(source, (str, os.PathLike)):
        path = Path(source)
        status = source_fingerprint(path)
        yield _SourceFile(path, _sha256_file(path, limit, cancellation), status)
        return
    # An unnamed copy, read (by this process or the worker) through a path that opens its
    # descriptor: a killed process leaves nothing behind.
    with tempfile.TemporaryFile() as handle:
        digest = hashlib.sha256()
        if isinstance(source, (bytes, bytearray, memoryview)):
            if len(source) > limit:
                raise make_error(ErrorCode.office_source_exceeds_max_compressed_bytes)
            digest.update(source)
            handle.write(source)
        else:
            count = 0
            while True:
                raise_if_cancelled(cancellation)
                chunk = source.read(_COPY_BUFFER_BYTES)
                if not isinstance(chunk, bytes):
                    raise make_error(ErrorCode.office_source_streams_must_return_bytes)
                if not chunk:
                    break
                count += len(chunk)
                if count > limit:
                    raise make_error(ErrorCode.office_source_exceeds_max_compressed_bytes)
                digest.update(chunk)
                handle.write(chunk)
        handle.flush()
        raise_if_cancelled(cancellation)
        yield _SourceFile(Path(reopenable_path(handle)), "sha256:" + digest.hexdigest())


def _recorded_source_file(source: Any) -> str:
    """The caller's path as the document records it: the path made of it, in normal form
    (repeated separators, "." segments and a trailing separator gone; ".." kept, since it may
    pass through a symbolic link); empty for bytes and streams."""
    return os.fspath(Path(source)) if isinstance(source, (str, os.PathLike)) else ""
