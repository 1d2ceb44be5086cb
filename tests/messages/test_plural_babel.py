"""Every locale of the tables behaves as Babel's CLDR does, wherever both hold the same rules.

Rules are compared by behaviour, not by their text: CLDR versions write some rules
differently with the same meaning (French "i = 0,1" against "i = 0..1").
"""

from decimal import Decimal
from pathlib import Path

import pytest

from pavix.messages._cldr_plural_rules import CARDINAL_RULES, ORDINAL_RULES
from pavix.messages.plural_rules import PluralType, plural_category

babel = pytest.importorskip("babel")
from babel import Locale  # noqa: E402
from babel.core import UnknownLocaleError  # noqa: E402

DIFFERENCES = Path(__file__).parent.parent / "data" / "messages" / "babel_cldr_differences.tsv"

# Whole numbers, including those at and around the limits of 64-bit arithmetic (2**63,
# 2**64) and of 19-digit numbers (2 * 10**19), where a fixed-width reader would wrap.
LIMITS = [2**63, 2**64, 2 * 10**19, 10**19]
WHOLE_SAMPLES = [
    *range(201),
    1000,
    10**6,
    *(limit + delta for limit in LIMITS for delta in range(-3, 4)),
    10**30 + 1,
]
TEXT_SAMPLES = [f"{k / 10:.1f}" for k in range(36)] + ["1.50", "1e3"]
SAMPLES = WHOLE_SAMPLES + TEXT_SAMPLES

TABLES = {
    PluralType.CARDINAL: (CARDINAL_RULES, "plural_form"),
    PluralType.ORDINAL: (ORDINAL_RULES, "ordinal_form"),
}


def listed_differences():
    listed = {}
    for line in DIFFERENCES.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            table, locale, reason = line.split("\t")
            assert reason
            listed[PluralType(table), locale] = reason
    return listed


def babel_form(locale, plural_type):
    """Babel's plural function of the locale, or None when Babel lacks the locale."""
    try:
        babel_locale = Locale.parse(locale.replace("-", "_"))
    except (UnknownLocaleError, ValueError):
        return None
    return getattr(babel_locale, TABLES[plural_type][1])


def disagreements(locale, plural_type):
    form = babel_form(locale, plural_type)
    if form is None:
        return ["Babel lacks the locale"]
    return [
        value
        for value in SAMPLES
        if plural_category(locale, value, plural_type)
        != form(Decimal(value) if isinstance(value, str) else value)
    ]


CASES = [(plural_type, locale) for plural_type in TABLES for locale in TABLES[plural_type][0]]


def test_difference_list_is_exact():
    found = {case for case in CASES if disagreements(case[1], case[0])}
    assert found == set(listed_differences())


@pytest.mark.parametrize("plural_type, locale", CASES, ids=lambda v: str(v))
def test_agrees_with_babel(plural_type, locale):
    if (plural_type, locale) in listed_differences():
        pytest.skip("rules differ between the CLDR versions")
    assert disagreements(locale, plural_type) == []
