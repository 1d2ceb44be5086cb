"""Every locale of the tables agrees with Babel's CLDR wherever both hold the same rules."""

import re
from decimal import Decimal
from pathlib import Path

import pytest

from pavix._data.cldr_plural_rules import CARDINAL_RULES, ORDINAL_RULES
from pavix.messages.plural_rules import PluralType, plural_category

babel = pytest.importorskip("babel")
from babel import Locale  # noqa: E402
from babel.core import UnknownLocaleError  # noqa: E402

DIFFERENCES = Path(__file__).parent.parent / "data" / "messages" / "babel_cldr_differences.tsv"

WHOLE_SAMPLES = [*range(201), 1000, 10**6]
TEXT_SAMPLES = [f"{k / 10:.1f}" for k in range(36)] + ["1.50", "1e3"]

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


def babel_rules(locale, plural_type):
    """Babel's rules in the table's syntax, or None when Babel lacks the locale."""
    try:
        babel_locale = Locale.parse(locale.replace("-", "_"))
    except (UnknownLocaleError, ValueError):
        return None
    form = getattr(babel_locale, TABLES[plural_type][1])
    rewritten = {}
    for category, rule in form.rules.items():
        rule = re.sub(r" not in ", " != ", rule)
        rewritten[category] = re.sub(r" in ", " = ", rule).replace(" mod ", " % ")
    return form, rewritten


CASES = [(plural_type, locale) for plural_type in TABLES for locale in TABLES[plural_type][0]]


def test_difference_list_is_exact():
    found = set()
    for plural_type, locale in CASES:
        babel_side = babel_rules(locale, plural_type)
        if babel_side is None or babel_side[1] != dict(TABLES[plural_type][0][locale]):
            found.add((plural_type, locale))
    assert found == set(listed_differences())


@pytest.mark.parametrize("plural_type, locale", CASES, ids=lambda v: str(v))
def test_agrees_with_babel(plural_type, locale):
    if (plural_type, locale) in listed_differences():
        pytest.skip("rules differ between the CLDR versions")
    form, _ = babel_rules(locale, plural_type)
    for value in WHOLE_SAMPLES + TEXT_SAMPLES:
        expected = form(Decimal(value) if isinstance(value, str) else value)
        assert plural_category(locale, value, plural_type) == expected, value
