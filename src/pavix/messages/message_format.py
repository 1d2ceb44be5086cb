"""ICU MessageFormat patterns: parsing into immutable node trees and formatting them.

Parsing and formatting run in the core extension; this module defines the enumeration, the
error class and the node records, checks arguments and forwards.
"""

from decimal import Decimal
from typing import Union

from pavix._enumeration import enumeration as _enumeration
from pavix.compat import StrEnum
from pavix.messages._bounded_cache import bounded_lru_cache
from pavix.pavixcore import message_format as _engine
from pavix.pavixcore import records as _records

__all__ = [
    "ArgumentNode",
    "Message",
    "MessageFormatError",
    "MessageNode",
    "MessageOption",
    "MessageParser",
    "MessageValue",
    "PoundNode",
    "SelectNode",
    "SelectorKind",
    "TextNode",
    "format_message",
    "parse_message",
]


@_enumeration(StrEnum)
class SelectorKind:
    """Argument types that make a choice between option messages."""

    SELECT = "select"
    PLURAL = "plural"
    SELECT_ORDINAL = "selectordinal"


_SELECTOR_VALUES = frozenset(kind.value for kind in SelectorKind)


class MessageFormatError(ValueError):
    """A message pattern that cannot be parsed, or argument values that cannot fill it."""


TextNode = _records.build(__name__, globals(), "TextNode")
ArgumentNode = _records.build(__name__, globals(), "ArgumentNode")
PoundNode = _records.build(__name__, globals(), "PoundNode")
MessageOption = _records.build(__name__, globals(), "MessageOption")
SelectNode = _records.build(__name__, globals(), "SelectNode")

MessageNode = Union[TextNode, ArgumentNode, PoundNode, SelectNode]  # noqa: UP007
Message = tuple[MessageNode, ...]
MessageValue = Union[str, int, float, Decimal, bool]  # noqa: UP007


_format_message = _engine.format_message


class MessageParser(_engine.Parser):
    """Parser of one pattern; `parse()` returns its `Message`."""

    def __init__(
        self, pattern: str, *, maximum_nesting: int = 64, maximum_length: int = 1000000
    ) -> None:
        _records.expect(pattern, str, "str")
        _records.expect(maximum_nesting, int, "int")
        _records.expect(maximum_length, int, "int")
        super().__init__(pattern, maximum_nesting, maximum_length)


def parse_message(
    pattern: str, *, maximum_nesting: int = 64, maximum_length: int = 1000000
) -> Message:
    """The `Message` of `pattern`; raises `MessageFormatError` at the first syntax error."""
    parser = MessageParser(pattern, maximum_nesting=maximum_nesting, maximum_length=maximum_length)
    return parser.parse()


@bounded_lru_cache(1024, _engine.MAX_MEMOISED_PATTERN_LENGTH)
def _parse_default_message(pattern: str) -> Message:
    return parse_message(pattern)


def format_message(message: str | Message, arguments, *, locale: str) -> str:
    """The text of `message` (a pattern or a parsed `Message`) filled with `arguments`.

    `locale` chooses the plural rules of plural and selectordinal choices.
    """
    return _format_message(message, arguments, locale)
