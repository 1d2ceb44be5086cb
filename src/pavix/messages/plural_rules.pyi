# Written from pavix/messages/plural_rules.py by scripts/generate_stubs.py.
# Do not edit.

from decimal import Decimal
from typing import Self, final

from pavix.compat import StrEnum
from pavix.messages._cldr_plural_rules import CLDR_VERSION as CLDR_VERSION

__all__ = [
    "CLDR_VERSION",
    "DecimalQuantity",
    "PluralType",
    "gettext_category_indexes",
    "gettext_plural_forms",
    "plural_category",
]

@final
class DecimalQuantity:
    value: Decimal
    i: int
    v: int
    w: int
    f: int
    t: int
    c: int
    e: int
    __match_args__ = ("value", "i", "v", "w", "f", "t", "c", "e")
    def __new__(
        cls, value: Decimal, i: int, v: int, w: int, f: int, t: int, c: int = 0, e: int = 0
    ) -> Self: ...
    def __hash__(self) -> int: ...
    @classmethod
    def from_value(cls, value): ...
    def operand(self, name): ...

class PluralType(StrEnum):
    CARDINAL = "cardinal"
    ORDINAL = "ordinal"

def gettext_category_indexes(locale): ...
def gettext_plural_forms(locale): ...
def plural_category(locale, value, plural_type=PluralType.CARDINAL): ...
