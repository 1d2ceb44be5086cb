"""Checks of the translation memory's arguments that its server would otherwise make too
late, or that it would never make.

Texts the server can take are checked before anything is sent: a call's arguments are
refused by name, so that a bad one never starts a load that fails half-way or surfaces as
the client library's own encoding error. A text is sent as UTF-8, which has no form for a
lone surrogate; the server's text type cannot hold U+0000. What the memory stores in an
index has a length bound as well: an index entry of the server holds at most 2704 bytes,
and a longer one fails the statement that writes it.

A call without a source locale is legal, and finds or stores units under the empty locale;
as that is seldom what the caller meant, it says so in a warning.
"""

from types import SimpleNamespace
from typing import Any

from pavix import _api
from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import BaseStructure, StreamingStructure, Tags
from pavix.pavixcore import db as _db
from pavix.pavixcore import records as _records

__all__ = [
    "MAX_LABEL_BYTES",
    "MAX_LOCALE_BYTES",
    "memory_checkers",
    "refuse_unstorable",
    "warn_without_source_locale",
]

# A locale is stored with each unit row and indexed beside the other locale, three digests
# and the placeholder signature; real language tags stay far below. The row codec refuses a
# unit's targets key past the same bound.
MAX_LOCALE_BYTES: int = _db.MAX_LOCALE_BYTES
# A project or domain is indexed alone: the bound leaves the index entry's own overhead room
# under the server's 2704 bytes.
MAX_LABEL_BYTES = 2048


def refuse_unstorable(value: str, name: str, max_bytes: int | None = None) -> None:
    """Refuses a text ``name`` that the server cannot take: U+0000, a lone surrogate, or more
    than ``max_bytes`` bytes of UTF-8 where a bound is given. The value itself is not
    repeated: it may be long, or a secret."""
    if "\x00" in value:
        raise make_error(ErrorCode.holds_u_0000_postgresql_cannot_store, name)
    try:
        size = len(value.encode("utf-8"))
    except UnicodeEncodeError as error:
        code = ord(value[error.start])
        raise make_error(
            ErrorCode.holds_lone_surrogate_postgresql_cannot_store, name, code, error.start
        ) from None
    if max_bytes is not None and size > max_bytes:
        raise make_error(ErrorCode.takes_more_bytes_than_memory_stores, name, size, max_bytes)


def warn_without_source_locale(call: str) -> None:
    """Warns that ``call`` names no source locale, and what to pass instead."""
    if call == "load":
        logger.warning(
            "load: the document has no source locale, so its units are stored under "
            'source_locale "" and found only by calls that pass source_locale=""; give the '
            'reader the locales (pavix.parse.po(path, "en", "de")) or set the document\'s '
            "source_locale before loading"
        )
        return
    logger.warning(
        '%s without a source locale finds only units loaded without one (stored under "");'
        ' pass the source locale the units were loaded with, such as source_locale="en"',
        call,
    )


# The checks the memory's rows name, as the native checker takes them: a "QUERY_TEXT" is a
# str the server can store (refused after every type is checked), "QUERY_TEXT_OR_NONE" such a
# str or None, a "STRUCTURE" a document, eager or streamed, "LOCALES" one locale or an
# iterable of them (read after every type is checked, and handed on as a tuple) and
# "SYNTAXES" placeholder syntax names (likewise, handed on as a list, None as it is).
_MEMORY_CHECKS = {
    "QUERY_TEXT": _api.TEXT,
    "QUERY_TEXT_OR_NONE": ("instance_or_none", "str | None", str),
    "STRUCTURE": ("instance", "Structure", (BaseStructure, StreamingStructure)),
    "LOCALES": _api.ANY,
    "SYNTAXES": _api.ANY,
    "CALLABLE_OR_NONE": ("instance_or_attribute_or_none", "callable | None", ((), "__call__")),
    "TAGS_OR_NONE": ("instance_or_none", "Tags or None", Tags),
}
# The checks that hand on a text the server must be able to store.
_STORED_TEXTS = ("QUERY_TEXT", "QUERY_TEXT_OR_NONE")


def _native_check(check: Any, name: str) -> tuple[Any, str, Any]:
    """The native checker's (check, expected, accepted) of a memory row's ``check`` of the
    argument ``name``."""
    if isinstance(check, tuple) and check[0] == "refused_as":
        return _api.refused_as(_native_check(check[1], name), check[2], name)
    if isinstance(check, tuple) and check[0] == "bounded":
        return _api.bounded(*check[1:])
    return _MEMORY_CHECKS.get(check) or getattr(_api, check)


def _kind(check: Any) -> Any:
    """The memory's own kind of a row's ``check``, its message set aside."""
    return _kind(check[1]) if isinstance(check, tuple) and check[0] == "refused_as" else check


def memory_checkers(rows: Any) -> SimpleNamespace:
    """The checkers of the memory's operations ``rows`` (rows of ``pavix._operations``), as
    attributes named after them. Each takes the arguments in order, by position or by name,
    checks their types and bounds by the row ("batch_size: int object expected; got str"),
    then reads each "LOCALES" and "SYNTAXES" argument, then refuses a text the server could
    not take, and returns the arguments as the operation's entry takes them."""
    from pavix.pavixcore import api as _native

    checkers = {}
    for row in rows:
        positional = [p for p in row["parameters"] if p[0] != "self"]
        parameters = [*positional, *row["keywords"]]
        native = _native.checker(
            row["name"],
            tuple(
                (name, index >= len(positional), *_native_check(check, name))
                for index, (name, _annotation, _default, check) in enumerate(parameters)
            ),
            naming="argument",
        )
        names = tuple(name for name, *_ in parameters)
        checks = tuple(_kind(check) for _name, _annotation, _default, check in parameters)
        checkers[row["name"]] = _memory_checker(native, names, checks)
    return SimpleNamespace(**checkers)


def _memory_checker(native: Any, names: tuple[str, ...], checks: tuple[Any, ...]) -> Any:
    def check(*values: Any, **named: Any) -> tuple[Any, ...]:
        checked = list(native(*values, **named))
        for index, (name, kind) in enumerate(zip(names, checks, strict=True)):
            if kind == "LOCALES":
                checked[index] = _locales(checked[index], name)
            elif kind == "SYNTAXES":
                checked[index] = _syntaxes(checked[index])
        for name, kind, value in zip(names, checks, checked, strict=True):
            if kind in _STORED_TEXTS and value is not None:
                refuse_unstorable(value, name)
        return tuple(checked)

    return check


def _locales(value: Any, name: str) -> tuple[str, ...]:
    # One locale may be named alone; a text is never taken as a sequence of locales.
    requested = (value,) if isinstance(value, str) else tuple(value)
    for locale in requested:
        _records.expect(locale, str, f"{name}: iterable of str")
        refuse_unstorable(locale, name)
    return requested


def _syntaxes(value: Any) -> list[str] | None:
    """The placeholder syntaxes a match names, or None to use those the memory recorded."""
    if value is None:
        return None
    if isinstance(value, str):
        raise make_error(ErrorCode.placeholder_syntaxes_must_iterable_str_not)
    given = list(value)
    for syntax in given:
        if not isinstance(syntax, str):
            raise make_error(
                ErrorCode.match_argument_wrong_type, "placeholder_syntaxes", type(syntax).__name__
            )
    return given
