"""CLDR plural categories of numbers, and gettext Plural-Forms headers derived from them."""

from decimal import Decimal

from pavix._enumeration import enumeration as _enumeration
from pavix._reporting.table import ErrorCode, make_error
from pavix.compat import StrEnum
from pavix.data.structure import PluralCategory
from pavix.messages._bounded_cache import bounded_lru_cache
from pavix.messages._cldr_plural_rules import CLDR_VERSION
from pavix.pavixcore import plural_rules as _engine
from pavix.pavixcore import records as _records

__all__ = [
    "CLDR_VERSION",
    "DecimalQuantity",
    "PluralType",
    "gettext_category_indexes",
    "gettext_plural_forms",
    "plural_category",
]


@_enumeration(StrEnum)
class PluralType:
    CARDINAL = "cardinal"
    ORDINAL = "ordinal"


_OPERAND_LETTERS = frozenset("nivwftce")
_CATEGORIES = tuple(PluralCategory)  # indexed by the engine's category numbers


def _from_value(cls, value):
    text, i, v, w, f, t, e = _engine.operands(value)
    return cls(Decimal(text), i, v, w, f, t, 0, e)


def _operand(self, name):
    if name not in _OPERAND_LETTERS or type(name) is not str:
        raise make_error(ErrorCode.unknown_cldr_plural_operand, name)
    return self.value if name == "n" else Decimal(getattr(self, name))


DecimalQuantity = _records.build(
    __name__,
    globals(),
    "DecimalQuantity",
    {"from_value": classmethod(_from_value), "operand": _operand},
)

_Range = _engine._Range
_Relation = _engine._Relation
_Rule = _engine._Rule


def _is_ordinal(plural_type):
    if type(plural_type) is not PluralType:
        _records.expect(plural_type, PluralType, "PluralType")
    return plural_type is PluralType.ORDINAL


def plural_category(locale, value, plural_type=PluralType.CARDINAL):
    return _CATEGORIES[_engine.category(locale, value, _is_ordinal(plural_type))]


def _raw_locale_rules(locale, plural_type):
    return _engine.raw_locale_rules(locale, _is_ordinal(plural_type))


@bounded_lru_cache(512, _engine.MAX_CACHED_LOCALE_LENGTH)
def _locale_rules(locale, plural_type):
    return tuple(
        (category, _parse_rule(condition))
        for category, condition in _raw_locale_rules(locale, plural_type)
    )


@bounded_lru_cache(1024, _engine.MAX_CACHED_CONDITION_LENGTH)
def _parse_rule(expression):
    return _engine.parse_rule(expression)


def _parse_relation(expression):
    return _engine.parse_relation(expression)


def _decimal_literal(value):
    return str(int(value)) if value == value.to_integral_value() else format(value, "f")


def _gettext_categories(locale, raw_rules):
    return list(_engine.gettext_categories(locale, raw_rules))


def gettext_category_indexes(locale):
    _records.expect(locale, str, "str")
    categories = _gettext_categories(locale, _raw_locale_rules(locale, PluralType.CARDINAL))
    return {PluralCategory(category): index for index, category in enumerate(categories)}


def gettext_plural_forms(locale):
    _records.expect(locale, str, "str")
    return _engine.gettext_plural_forms(locale)
