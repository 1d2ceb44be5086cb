"""The messages the Python shell raises itself, each written once: one row per error with
the exception class it raises and its text. A raise site writes
``raise make_error(ErrorCode.name, arguments...)``; the engines' messages are the rows of their
own table (``pavix/common/error_table.hpp``), read the same way.

The rows are the class ``Rows`` of ``pavix._reporting.rows``, read when the first row is asked
for. The class is a builtin name ("ValueError") or a dotted name of the system's own families
("pavix.types.content.TagIntegrityError": module, then class), imported only when the
row is raised so this module imports nothing of the package. In the text, "{}" is the next
argument as ``str()`` shows it, "{!r}" as ``repr()`` shows it, "{:spec}" formatted with
``spec``; "{{" and "}}" are braces.
"""

from __future__ import annotations

import builtins


class ErrorRow:
    """One row of the table, read as ``ErrorCode.name``: its ``name`` and its ``value``, the
    pair (exception class, text)."""

    __slots__ = ("name", "value")
    name: str
    value: tuple[str, str]

    def __init__(self, name: str, value: tuple[str, str]) -> None:
        self.name = name
        self.value = value

    def __repr__(self) -> str:
        return f"<ErrorCode.{self.name}: {self.value!r}>"


class ErrorTable:
    """The rows (``pavix._reporting.rows``), read when the first one is asked for: a public module
    imports this module, and most programs raise none of the rows. Iterating gives the first
    row of each value, so a row that repeats another's class and text shows (the listing of
    every name, ``__members__``, is longer then)."""

    __slots__ = ("_read",)

    def __init__(self) -> None:
        self._read: dict[str, ErrorRow] = {}

    def __getattr__(self, name: str) -> ErrorRow:
        row = self._read.get(name)
        if row is None:
            # Breaks a circle: the rows import this module; read at first use.
            from pavix._reporting.rows import Rows

            value = vars(Rows).get(name)
            if not isinstance(value, tuple):
                raise AttributeError(name)
            row = self._read[name] = ErrorRow(name, value)
        return row

    @property
    def __members__(self) -> dict[str, ErrorRow]:
        # Breaks a circle: the rows import this module; read at first use.
        from pavix._reporting.rows import Rows

        names = [name for name, value in vars(Rows).items() if isinstance(value, tuple)]
        return {name: getattr(self, name) for name in names}

    def __iter__(self):
        seen = set()
        for row in self.__members__.values():
            if row.value not in seen:
                seen.add(row.value)
                yield row


ErrorCode = ErrorTable()


def error_text(code: ErrorRow, *arguments: object) -> str:
    """The text of ``code`` with its slots filled, for a message that is part of another."""
    return code.value[1].format(*arguments)


# The attribute marking an argument's refusal (the engines' rows mark theirs the same way).
ARGUMENT_MARK = "_pavix_refuses_argument"


def make_error(code: ErrorRow, *arguments: object) -> BaseException:
    """The exception ``code`` raises, its text filled with ``arguments`` (for ``raise``); one
    that refuses an argument is marked so."""
    # Breaks a circle: the rows import this module; read at first use.
    from pavix._reporting.rows import ARGUMENT_REFUSALS

    error = exception_class(code)(error_text(code, *arguments))
    if code.name in ARGUMENT_REFUSALS:
        setattr(error, ARGUMENT_MARK, True)
    return error


def exception_class(code: ErrorRow) -> type[BaseException]:
    # A row names its class as text, as the C++ table's rows do, so that reading the table
    # loads no error module: the class is imported by that name only when the row is raised.
    # Imported here: this module imports nothing of the package when it is imported.
    from pavix import _importing

    name = code.value[0]
    module, _, class_name = name.rpartition(".")
    return getattr(_importing.import_module(module) if module else builtins, class_name)


def missing_attribute(module_name: str, name: str) -> BaseException:
    """The error of a module's ``__getattr__`` for a name it does not serve. The import system
    asks a module for ``__path__`` at each ``from`` import of it and drops the error: a name
    of the interpreter's own (``__name__``) is answered with the name alone, without reading
    the table."""
    if name.startswith("__") and name.endswith("__"):
        return AttributeError(name)
    return make_error(ErrorCode.module_has_no_attribute, module_name, name)
