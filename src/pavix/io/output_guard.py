"""The refusal of an output that is the very file a writer reads from: the atomic rename
would put the new file in the place of the original or source, which is then lost."""

from __future__ import annotations

import os
from typing import Any

from pavix._reporting.table import ErrorCode, make_error

__all__ = ["refuse_output_over_original", "refuse_output_over_source"]

# The regenerations that may write over their original: JSON i18n reads its original in
# passes that all end before its output replaces it, and its callers rely on that.
_REPLACE_THEIR_ORIGINAL = frozenset({"regen_json_i18n", "regenerate_json_i18n"})


def _path_text(value: Any) -> str | None:
    """``value`` as a path text, or None when it is no path (bytes or a stream of a source)."""
    if isinstance(value, str):
        return value
    if isinstance(value, os.PathLike):
        path = os.fspath(value)
        return path if isinstance(path, str) else os.fsdecode(path)
    return None


def _same_file(first: str, second: str) -> bool:
    """Same device and inode (a hard link or a symbolic link included) when both exist,
    else the same resolved path."""
    try:
        one, other = os.stat(first), os.stat(second)
    except OSError:
        return os.path.realpath(first) == os.path.realpath(second)
    return (one.st_dev, one.st_ino) == (other.st_dev, other.st_ino)


def refuse_output_over_source(
    call: str, output: Any, output_name: str, source: Any, source_name: str
) -> None:
    """Raises ``ValueError`` naming ``call``, both arguments and the file when ``output`` is
    the file ``source``; does nothing when either is not a path."""
    output_path, source_path = _path_text(output), _path_text(source)
    if output_path is None or source_path is None:
        return
    if _same_file(output_path, source_path):
        raise make_error(
            ErrorCode.same_file_as_writing_there_would,
            call,
            output_name,
            output_path,
            source_name,
            source_path,
        )


def refuse_output_over_original(entry: str, *, original_filepath: Any, output_path: Any) -> None:
    """Refuses, before anything is read or written, an output that is the original itself
    (``entry`` names the regeneration): the finished copy would replace the only file it was
    made from."""
    if entry in _REPLACE_THEIR_ORIGINAL:
        return
    refuse_output_over_source(
        entry, output_path, "output_path", original_filepath, "original_filepath"
    )
