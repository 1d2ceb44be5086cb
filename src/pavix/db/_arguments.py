"""Checks of the translation memory's arguments that its server would otherwise make too
late, or that it would never make.

Texts the server can take are checked before anything is sent: a call's arguments are
refused by name, by the rows' stored-text checks, so that a bad one never starts a load that
fails half-way or surfaces as the client library's own encoding error. A text is sent as
UTF-8, which has no form for a lone surrogate; the server's text type cannot hold U+0000.
What the memory stores in an index has a length bound as well: an index entry of the server
holds at most 2704 bytes, and a longer one fails the statement that writes it.

A call without a source locale is legal, and finds or stores units under the empty locale;
as that is seldom what the caller meant, it says so in a warning.
"""

from types import SimpleNamespace
from typing import Any

from pavix import _checking, _operation_records, _operations
from pavix._reporting.logger import logger
from pavix.data.structure import BaseStructure, StreamingStructure, Tags
from pavix.pavixcore import db as _db

__all__ = [
    "MAX_LABEL_BYTES",
    "MAX_LOCALE_BYTES",
    "memory_checkers",
    "warn_without_source_locale",
]

# A locale is stored with each unit row and indexed beside the other locale, three digests
# and the placeholder signature; real language tags stay far below. The row codec refuses a
# unit's targets key past the same bound.
MAX_LOCALE_BYTES: int = _db.MAX_LOCALE_BYTES
# A project or domain, as the load's row checks it.
MAX_LABEL_BYTES = _operations.MAX_LABEL_BYTES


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


# The checks of the memory's own classes its rows name: a "STRUCTURE" is a document, eager or
# streamed.
_MEMORY_CHECKS = {
    "STRUCTURE": ("instance", "Structure", (BaseStructure, StreamingStructure)),
    "CALLABLE_OR_NONE": ("instance_or_attribute_or_none", "callable | None", ((), "__call__")),
    "TAGS_OR_NONE": ("instance_or_none", "Tags or None", Tags),
}


def memory_checkers(rows: Any) -> SimpleNamespace:
    """The checkers of the memory's operations ``rows`` (rows of ``pavix._operations``), as
    attributes named after them. Each takes the arguments in order, by position or by name,
    checks them by the row, naming a refused one alone ("batch_size: int object expected; got
    str"), and returns them as the operation's entry takes them."""
    checked = [
        (
            row["name"],
            "",
            "",
            _operation_records.signature(
                [p for p in row["parameters"] if p[0] != "self"], row["keywords"], _MEMORY_CHECKS
            ),
        )
        for row in rows
    ]
    return _checking.checkers(checked, naming="argument")
