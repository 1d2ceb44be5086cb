"""A write that found no room (a full disk or temporary folder, a file-size limit, a quota)
names the output it was making: the error a writer raises then has the output as its file
name, and, when one of the output's temporary files failed (it could not grow, no descriptor
was left for it), says in which temporary folder. So does a unit the writer refuses (a text
the output cannot encode, a translation whose placeholders cannot be put back, translations
that leave unsaid which one the output takes), which the native writers name."""

from __future__ import annotations

import errno
import functools
import inspect
import os
from collections.abc import Callable, Iterator
from contextlib import contextmanager
from typing import Any, NoReturn, TypeVar

from pavix._public_home import public_home
from pavix._reporting.table import ErrorCode, error_text, make_error

__all__ = [
    "RefusedUnitError",
    "UnplacedTranslationError",
    "failures_naming",
    "names_output",
    "naming_output",
    "raise_naming",
    "refusal_naming",
]


class RefusedUnitError(ValueError):
    """A unit a writer refuses, as the native code names it (a text the output cannot encode,
    a translation whose tokens cannot be put back); the writer's body raises it again naming
    its output. Only the export projection called on its own, which has no output, hands it
    to its caller: a ValueError that names the unit."""


class UnplacedTranslationError(RefusedUnitError):
    """A unit whose translations leave unsaid which one the output takes, as the writers'
    one rule refuses it; the writer's body raises it again naming its output."""


# Named, printed and pickled as the public names they are, wherever one reaches a caller.
public_home("pavix.io", RefusedUnitError, UnplacedTranslationError)


_Body = TypeVar("_Body")

# Only a write raises these: one raised while an output is made is about that output or the
# temporary files it needed, never about a file it reads.
_NO_ROOM = frozenset({errno.ENOSPC, errno.EFBIG, errno.EDQUOT})


def _temporary_folders() -> set[str]:
    """The folders the native code and SQLite put temporary files in, as they choose them:
    $SQLITE_TMPDIR, $TMPDIR, /var/tmp, /usr/tmp, /tmp."""
    named = (os.environ.get("SQLITE_TMPDIR"), os.environ.get("TMPDIR"))
    return {folder for folder in named if folder} | {"/var/tmp", "/usr/tmp", "/tmp"}


def naming_output(error: BaseException, path: Any) -> BaseException:
    """The error to raise for ``error``, raised while the output ``path`` was written: a new
    ``OSError`` with the same errno and ``path`` as its file name when ``error`` is a write
    that found no room and names no file, or names the temporary folder (whose files the
    output needed); else ``error`` itself."""
    if not isinstance(error, OSError) or error.errno is None:
        return error
    output = os.fspath(path)
    named = error.filename
    text = error.strerror if error.strerror is not None else os.strerror(error.errno)
    if named is None:
        return OSError(error.errno, text, output) if error.errno in _NO_ROOM else error
    folder = os.fspath(named)
    if not isinstance(folder, str) or folder not in _temporary_folders():
        return error
    return OSError(
        error.errno, error_text(ErrorCode.temporary_folder_without_room, text, folder), output
    )


def raise_naming(error: OSError, path: Any) -> NoReturn:
    """Raises ``error``, raised while the output ``path`` was written, as ``naming_output``
    makes it (caused by ``error`` where that is a new error)."""
    named = naming_output(error, path)
    if named is error:
        raise error
    raise named from error


def refusal_naming(code: Any, output: Any, refusal: ValueError) -> BaseException:
    """The error of the row ``code`` for ``refusal`` of a run that wrote nothing to ``output``:
    the output, then the unit's refusal, with the notes it carries (the file the unit was read
    from)."""
    named = make_error(code, output, refusal)
    for note in getattr(refusal, "__notes__", ()):
        named.add_note(note)
    return named


@contextmanager
def failures_naming(path: Any) -> Iterator[None]:
    """Raises the failures of the block that found no room as ``naming_output`` makes them,
    and a unit the block refused naming ``path``, where nothing was written."""
    try:
        yield
    except OSError as error:
        raise_naming(error, path)
    except RefusedUnitError as error:
        output = os.fspath(path)
        raise refusal_naming(ErrorCode.nothing_written_refused_unit, output, error) from None


def names_output(parameter: str) -> Callable[[_Body], _Body]:
    """Decorates a writer's body so that its failures to find room name the output it was
    given as ``parameter``, whatever step (a spool, the output file) they came from."""

    def decorate(body: _Body) -> _Body:
        position = list(inspect.signature(body).parameters).index(parameter)

        @functools.wraps(body)
        def named(*args: Any, **kwargs: Any) -> Any:
            output = kwargs[parameter] if parameter in kwargs else args[position]
            with failures_naming(output):
                return body(*args, **kwargs)

        return named  # type: ignore[return-value]

    return decorate
