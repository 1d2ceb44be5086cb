"""A reader's failure names the file it was reading.

The engines' messages say what went wrong and where in the text ("at byte 304", "on line 3"),
not in which file: a reader names it once its failure reaches the caller. The message then
begins with the file ("messages.xlf: invalid XML: ..."), an ``OSError`` gets the file as its
``filename`` (its class and errno stay), and an error whose text is made of other fields
than its message has the file as a note. An error that already names one of the files read
(by its file name, or in its text) is left as it is.
"""

from __future__ import annotations

import errno
import os

from pavix._reporting.table import ARGUMENT_MARK, ErrorCode, error_text

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Iterable
    from typing import Any

__all__ = ["name_input_failure"]

# A reader only writes to its temporary files: a write that found no room is about them, not
# about the file read.
_NO_ROOM = frozenset({errno.ENOSPC, errno.EFBIG, errno.EDQUOT})


def _shown(path: Any) -> str | None:
    if isinstance(path, str | bytes | os.PathLike):
        return os.fsdecode(path)
    # A stream the caller opened is named by the file it was opened from, if any.
    name = getattr(path, "name", None)
    return name if isinstance(name, str) else None


def _names_one_of(error: Exception, shown: list[str]) -> bool:
    """Whether ``error`` names one of the files: as its file name, in its text (a path that is
    no part of a longer one), or in the note this module adds."""
    import re  # loaded by the first failure, not by the readers' import

    if isinstance(error, OSError) and error.filename is not None:
        return True
    text = str(error)
    notes = getattr(error, "__notes__", ())
    return any(
        re.search(rf"(?<![\w./\\-]){re.escape(path)}(?![\w/\\-]|\.\w)", text)
        or error_text(ErrorCode.reading_failed_note, path) in notes
        for path in shown
    )


def name_input_failure(error: BaseException, paths: Iterable[Any]) -> None:
    """Makes ``error``, raised while ``paths`` were read (the first the file the call reads,
    the others the files it reads with it), name the first of them, unless it names one of
    them already. The error is changed in place and raised on by its catcher: its class,
    attributes and traceback stay."""
    if not isinstance(error, Exception) or isinstance(error, NotImplementedError):
        return  # an interrupt, a cancellation or a reader this build lacks is about no file
    if getattr(error, ARGUMENT_MARK, False):
        return  # an argument of the call, judged where the read first used it
    shown = [path for path in map(_shown, paths) if path]
    if not shown or _names_one_of(error, shown):
        return
    first = shown[0]
    if isinstance(error, OSError) and error.strerror is not None:
        if error.errno not in _NO_ROOM:
            error.filename = first  # "[Errno 21] Is a directory: 'folder'"
        return
    message = error.args[0] if len(error.args) == 1 else None
    if isinstance(message, str) and str(error) == message:
        error.args = (error_text(ErrorCode.reading_failed_in, first, message),)
    elif isinstance(error, UnicodeError) and isinstance(getattr(error, "reason", None), str):
        # Its text is made of its fields: the reason ends it.
        error.reason = error_text(ErrorCode.reading_failed_reason, error.reason, first)
    else:
        error.add_note(error_text(ErrorCode.reading_failed_note, first))
