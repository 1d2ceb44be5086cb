# Written from pavix/messages/message_format.py by scripts/generate_stubs.py.
# Do not edit.

from decimal import Decimal
from typing import Self, TypeAlias, final

from pavix.compat import StrEnum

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

MessageNode: TypeAlias = TextNode | ArgumentNode | PoundNode | SelectNode
Message: TypeAlias = tuple[MessageNode, ...]
MessageValue: TypeAlias = str | int | float | Decimal | bool

@final
class ArgumentNode:
    name: str
    format_type: str | None
    style: str | None
    __match_args__ = ("name", "format_type", "style")
    def __new__(
        cls, name: str, format_type: str | None = None, style: str | None = None
    ) -> Self: ...
    def __hash__(self) -> int: ...

class MessageFormatError(ValueError):
    pass

@final
class MessageOption:
    selector: str
    message: tuple
    __match_args__ = ("selector", "message")
    def __new__(cls, selector: str, message: tuple) -> Self: ...
    def __hash__(self) -> int: ...

class MessageParser:
    def __init__(
        self, pattern: str, *, maximum_nesting: int = 64, maximum_length: int = 1000000
    ) -> None: ...
    def parse(self): ...

@final
class PoundNode:
    __match_args__ = ()
    def __new__(cls) -> Self: ...
    def __hash__(self) -> int: ...

@final
class SelectNode:
    name: str
    kind: SelectorKind
    offset: Decimal
    options: tuple
    __match_args__ = ("name", "kind", "offset", "options")
    def __new__(cls, name: str, kind: SelectorKind, offset: Decimal, options: tuple) -> Self: ...
    def __hash__(self) -> int: ...

class SelectorKind(StrEnum):
    SELECT = "select"
    PLURAL = "plural"
    SELECT_ORDINAL = "selectordinal"

@final
class TextNode:
    value: str
    __match_args__ = ("value",)
    def __new__(cls, value: str) -> Self: ...
    def __hash__(self) -> int: ...

def format_message(message: str | Message, arguments, *, locale: str) -> str: ...
def parse_message(
    pattern: str, *, maximum_nesting: int = 64, maximum_length: int = 1000000
) -> Message: ...
