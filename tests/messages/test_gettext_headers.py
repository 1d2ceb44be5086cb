"""Plural-Forms headers derived from the CLDR cardinal rules."""

import gettext
import shutil
import subprocess
from decimal import Decimal

import pytest

from pavix.data.structure import PluralCategory
from pavix.messages._cldr_plural_rules import CARDINAL_RULES
from pavix.messages.gettext_plural import parse_gettext_plural_forms
from pavix.messages.plural_rules import (
    PluralType,
    _decimal_literal,
    _gettext_categories,
    _parse_relation,
    _parse_rule,
    _raw_locale_rules,
    gettext_category_indexes,
    gettext_plural_forms,
    plural_category,
)

P = PluralCategory
SAMPLES = [*range(2001), 10000, 100000, 1000000, 2000000, 10000000]


@pytest.mark.parametrize(
    "relation, expected",
    [
        ("n % 10 = 1", "((n % 10) == 1)"),
        ("n % 100 != 11", "!((n % 100) == 11)"),
        ("i = 2..4", "((n >= 2 && n <= 4))"),
        ("i = 0,1", "(n == 0 || n == 1)"),
        ("v = 0", "(0 == 0)"),
        ("v != 0", "!(0 == 0)"),
        ("f % 10 = 1", "(0 == 1)"),
        ("e != 0..5", "!((0 >= 0 && 0 <= 5))"),
        ("n % 10 = 3..4,9", "(((n % 10) >= 3 && (n % 10) <= 4) || (n % 10) == 9)"),
    ],
)
def test_relation_expression(relation, expected):
    assert _parse_relation(relation).gettext_expression() == expected


@pytest.mark.parametrize(
    "rule, expected",
    [
        ("n % 10 = 1 and n % 100 != 11", "((((n % 10) == 1) && !((n % 100) == 11)))"),
        (
            "i = 1 and v = 0 or i = 0 and v != 0",
            "(((n == 1) && (0 == 0)) || ((n == 0) && !(0 == 0)))",
        ),
    ],
)
def test_rule_expression(rule, expected):
    assert _parse_rule(rule).gettext_expression() == expected


@pytest.mark.parametrize(
    "locale, header, indexes",
    [
        ("en", "nplurals=2; plural=((((n == 1) && (0 == 0))) ? 0 : 1);", {P.ONE: 0, P.OTHER: 1}),
        ("en_US", "nplurals=2; plural=((((n == 1) && (0 == 0))) ? 0 : 1);", {P.ONE: 0, P.OTHER: 1}),
        (
            "cs",
            "nplurals=3; plural=((((n == 1) && (0 == 0))) ? 0 : "
            "(((((n >= 2 && n <= 4)) && (0 == 0))) ? 1 : 2));",
            {P.ONE: 0, P.FEW: 1, P.OTHER: 2},
        ),
        ("ja", "nplurals=1; plural=0;", {P.OTHER: 0}),
        ("xx", "nplurals=1; plural=0;", {P.OTHER: 0}),
    ],
)
def test_headers_and_indexes(locale, header, indexes):
    assert gettext_plural_forms(locale) == header
    assert gettext_category_indexes(locale) == indexes
    assert list(gettext_category_indexes(locale)) == list(indexes)


def test_categories_only_fractions_reach_are_left_out():
    assert _gettext_categories("fr", _raw_locale_rules("fr", PluralType.CARDINAL)) == [
        "one",
        "many",
        "other",
    ]
    assert _gettext_categories("lt", _raw_locale_rules("lt", PluralType.CARDINAL)) == [
        "one",
        "few",
        "other",
    ]


def test_mapping_belongs_to_the_caller():
    first = gettext_category_indexes("en")
    first.clear()
    assert gettext_category_indexes("en") == {P.ONE: 0, P.OTHER: 1}


@pytest.mark.parametrize("function", [gettext_plural_forms, gettext_category_indexes])
@pytest.mark.parametrize("locale, shown", [(None, "None"), (1, "int"), (b"en", "bytes")])
def test_locale_must_be_text(function, locale, shown):
    with pytest.raises(TypeError, match=f"^str object expected; got {shown}$"):
        function(locale)


@pytest.mark.parametrize(
    "value, expected",
    [
        (Decimal("2.0"), "2"),
        (Decimal("1E+3"), "1000"),
        (Decimal("1.50"), "1.50"),
        (Decimal("1E-7"), "0.0000001"),
        (Decimal(0), "0"),
    ],
)
def test_decimal_literal(value, expected):
    assert _decimal_literal(value) == expected


@pytest.mark.parametrize("locale", sorted(CARDINAL_RULES))
def test_header_agrees_with_category_selection(locale):
    rule = parse_gettext_plural_forms(gettext_plural_forms(locale))
    indexes = gettext_category_indexes(locale)
    assert rule.nplurals == len(indexes)
    for n in SAMPLES:
        category = plural_category(locale, n)
        if category in indexes:
            assert rule.index(n) == indexes[category], n


def test_headers_evaluate_as_the_interpreter_does():
    for locale in sorted(CARDINAL_RULES):
        header = gettext_plural_forms(locale)
        rule = parse_gettext_plural_forms(header)
        expression = header.split("plural=", 1)[1].rstrip(";")
        interpreted = gettext.c2py(expression)
        for n in range(10001):
            assert interpreted(n) == rule.index(n), (locale, n)


MSGFMT = shutil.which("msgfmt")


@pytest.mark.skipif(MSGFMT is None, reason="msgfmt is not installed")
def test_msgfmt_accepts_every_header(tmp_path):
    rejected = {}
    for locale in sorted(CARDINAL_RULES):
        header = gettext_plural_forms(locale)
        nplurals = parse_gettext_plural_forms(header).nplurals
        forms = "".join(f'msgstr[{k}] "form {k}"\n' for k in range(nplurals))
        catalogue = tmp_path / f"{locale}.po"
        catalogue.write_text(
            'msgid ""\nmsgstr ""\n'
            '"Content-Type: text/plain; charset=UTF-8\\n"\n'
            f'"Plural-Forms: {header}\\n"\n\n'
            f'msgid "file"\nmsgid_plural "files"\n{forms}',
            encoding="utf-8",
        )
        result = subprocess.run(
            [MSGFMT, "-c", "-o", "/dev/null", str(catalogue)], capture_output=True, text=True
        )
        if result.returncode != 0:
            rejected[locale] = result.stderr
    assert rejected == {}


@pytest.mark.parametrize(
    "pairs, message",
    [
        ([("one",)], "^\\(category, condition\\) tuple object expected; got tuple$"),
        ([("one", "i = 1", "x")], "^\\(category, condition\\) tuple object expected; got tuple$"),
        ([["one", "i = 1"]], "^\\(category, condition\\) tuple object expected; got list$"),
        ([("one", 1)], "^str object expected; got int$"),
    ],
)
def test_category_pairs_are_checked_before_they_are_read(pairs, message):
    with pytest.raises(TypeError, match=message):
        _gettext_categories("en", pairs)
