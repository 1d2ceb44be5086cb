"""The messages the Python shell raises itself, each written once: one row per error with
the exception class it raises and its text. A raise site writes
``raise make_error(ErrorCode.name, arguments...)``; the engines' messages are the rows of their
own table (``pavix/common/error_table.hpp``), read the same way.

The class is a builtin name ("ValueError") or a dotted name of the system's own families
("pavix.types.content.TagIntegrityError": module, then class), imported only when the
row is raised so this module imports nothing of the package. In the text, "{}" is the next
argument as ``str()`` shows it, "{!r}" as ``repr()`` shows it, "{:spec}" formatted with
``spec``; "{{" and "}}" are braces.
"""

from __future__ import annotations

import builtins
import importlib

TYPE_CHECKING = False
if TYPE_CHECKING:
    from pavix._error_rows import ErrorCode as _Rows


def _rows() -> type[_Rows]:
    from pavix._error_rows import ErrorCode as rows

    return rows


class _Table:
    """Stands for the enumeration of the rows (``pavix._error_rows.ErrorCode``): the 160-odd
    members cost more to build than the rest of a public module's import, and most programs
    raise none of them, so they are built when the first row is read."""

    __slots__ = ()

    def __getattr__(self, name: str) -> object:
        return getattr(_rows(), name)

    def __iter__(self):
        return iter(_rows())

    def __len__(self) -> int:
        return len(_rows())


ErrorCode = _Table()


def error_text(code: _Rows, *arguments: object) -> str:
    """The text of ``code`` with its slots filled, for a message that is part of another."""
    return code.value[1].format(*arguments)


def make_error(code: _Rows, *arguments: object) -> BaseException:
    """The exception ``code`` raises, its text filled with ``arguments`` (for ``raise``)."""
    return exception_class(code)(error_text(code, *arguments))


def exception_class(code: _Rows) -> type[BaseException]:
    name = code.value[0]
    module, _, class_name = name.rpartition(".")
    return getattr(importlib.import_module(module) if module else builtins, class_name)
