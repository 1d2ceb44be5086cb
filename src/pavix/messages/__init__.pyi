# Written from pavix/messages/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.messages.gettext_plural import GettextPluralError as GettextPluralError
from pavix.messages.gettext_plural import GettextPluralRule as GettextPluralRule
from pavix.messages.gettext_plural import parse_gettext_plural_forms as parse_gettext_plural_forms
from pavix.messages.message_format import ArgumentNode as ArgumentNode
from pavix.messages.message_format import Message as Message
from pavix.messages.message_format import MessageFormatError as MessageFormatError
from pavix.messages.message_format import MessageNode as MessageNode
from pavix.messages.message_format import MessageOption as MessageOption
from pavix.messages.message_format import MessageParser as MessageParser
from pavix.messages.message_format import MessageValue as MessageValue
from pavix.messages.message_format import PoundNode as PoundNode
from pavix.messages.message_format import SelectNode as SelectNode
from pavix.messages.message_format import SelectorKind as SelectorKind
from pavix.messages.message_format import TextNode as TextNode
from pavix.messages.message_format import format_message as format_message
from pavix.messages.message_format import parse_message as parse_message
from pavix.messages.plural_rules import CLDR_VERSION as CLDR_VERSION
from pavix.messages.plural_rules import DecimalQuantity as DecimalQuantity
from pavix.messages.plural_rules import PluralType as PluralType
from pavix.messages.plural_rules import gettext_category_indexes as gettext_category_indexes
from pavix.messages.plural_rules import gettext_plural_forms as gettext_plural_forms
from pavix.messages.plural_rules import plural_category as plural_category

__all__ = [
    "CLDR_VERSION",
    "ArgumentNode",
    "DecimalQuantity",
    "GettextPluralError",
    "GettextPluralRule",
    "Message",
    "MessageFormatError",
    "MessageNode",
    "MessageOption",
    "MessageParser",
    "MessageValue",
    "PluralType",
    "PoundNode",
    "SelectNode",
    "SelectorKind",
    "TextNode",
    "format_message",
    "gettext_category_indexes",
    "gettext_plural_forms",
    "parse_gettext_plural_forms",
    "parse_message",
    "plural_category",
]
