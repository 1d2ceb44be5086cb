import threading
from decimal import Decimal

import pytest

from pavix.data.structure import PluralCategory
from pavix.messages import plural_rules
from pavix.messages.plural_rules import (
    DecimalQuantity,
    PluralType,
    _locale_rules,
    _parse_relation,
    _parse_rule,
    _Range,
    _raw_locale_rules,
    _Rule,
    plural_category,
)

P = PluralCategory


def matches(condition, value):
    return _parse_rule(condition).matches(DecimalQuantity.from_value(value))


@pytest.mark.parametrize(
    "condition, value, expected",
    [
        # A range holds whole numbers only: 0.5 is not in 0..1 (as CLDR defines it).
        ("n = 0..1", 0, True),
        ("n = 0..1", 1, True),
        ("n = 0..1", 0.5, False),
        ("n = 0..1", 1.5, False),
        ("n = 0..1", "1.0", True),
        ("n != 0..1", 0.5, True),
        ("n % 100 = 3..10", 103, True),
        ("n % 100 = 3..10", "3.5", False),
        ("n % 100 = 3..10", 11, False),
        ("n % 10 = 1", "11.00", True),
        ("n != 0 and n % 1000000 = 0", 1000000, True),
        ("n != 0 and n % 1000000 = 0", 2000000, True),
        ("n != 0 and n % 1000000 = 0", 0, False),
        ("n != 0 and n % 1000000 = 0", 1000, False),
        ("n != 0 and n % 1000000 = 0", 10**40, True),
        ("n % 10 = 1", 10**40 + 1, True),
        ("i = 0,1", 0.5, True),
        ("i = 0,1", 1.9, True),
        ("i = 0,1", 2, False),
        ("v != 0", "1.0", True),
        ("v != 0", 1, False),
        ("n = 11,8,80,800", 8, True),
        ("e = 0 and i != 0 and i % 1000000 = 0 and v = 0 or e != 0..5", 1000000, True),
        ("e = 0 and i != 0 and i % 1000000 = 0 and v = 0 or e != 0..5", "1e6", True),
        ("e = 0 and i != 0 and i % 1000000 = 0 and v = 0 or e != 0..5", "1.5e6", True),
        ("e = 0 and i != 0 and i % 1000000 = 0 and v = 0 or e != 0..5", 1000, False),
        ("e = 0 and i != 0 and i % 1000000 = 0 and v = 0 or e != 0..5", "1e3", False),
        ("e != 0..5", "1e-2", True),
        ("n = 1 or t != 0 and i = 0,1", "0.5", True),
        ("n = 1 or t != 0 and i = 0,1", "0.0", False),
    ],
)
def test_rule_matching(condition, value, expected):
    assert matches(condition, value) is expected


def test_empty_rule_matches_nothing():
    assert _Rule(()).matches(DecimalQuantity.from_value(1)) is False
    assert _Rule(((),)).matches(DecimalQuantity.from_value(1)) is True


def test_range_contains_whole_numbers_only():
    span = _Range(0, 1)
    assert span.contains(Decimal(1)) and not span.contains(Decimal("0.5"))
    assert span.start == Decimal(0) and isinstance(span.end, Decimal)


@pytest.mark.parametrize(
    "value, expected",
    [(Decimal("-0"), True), (Decimal("-0.00"), True), (Decimal("-1"), False), (Decimal(0), True)],
)
def test_range_holds_negative_zero(value, expected):
    assert _Range(0, 1).contains(value) is expected


@pytest.mark.parametrize(
    "relation, value, expected",
    [("n = 0", "-0", True), ("n % 10 = 0", "-10", True), ("n % 10 = 1", "-11", False)],
)
def test_relation_on_a_directly_built_negative_quantity(relation, value, expected):
    quantity = DecimalQuantity(Decimal(value), 0, 0, 0, 0, 0)
    assert _parse_relation(relation).matches(quantity) is expected


def test_matching_a_directly_built_quantity():
    quantity = DecimalQuantity(Decimal("21"), 21, 0, 0, 0, 0)
    assert _parse_relation("n % 10 = 1").matches(quantity)
    assert _parse_relation("i % 100 != 11").matches(quantity)


def test_matches_rejects_other_objects():
    with pytest.raises(TypeError, match="DecimalQuantity object expected; got int"):
        _parse_rule("n = 1").matches(1)


@pytest.mark.parametrize(
    "text, operand, modulus, negated, ranges",
    [
        ("n % 10 = 1", "n", 10, False, [(1, 1)]),
        ("n%10=1,2..4", "n", 10, False, [(1, 1), (2, 4)]),
        ("  i != 12..14 ", "i", None, True, [(12, 14)]),
        ("e = 0", "e", None, False, [(0, 0)]),
    ],
)
def test_parse_relation(text, operand, modulus, negated, ranges):
    relation = _parse_relation(text)
    assert (relation.operand, relation.modulus, relation.negated) == (operand, modulus, negated)
    assert [(r.start, r.end) for r in relation.ranges] == ranges


@pytest.mark.parametrize(
    "text", ["n is 1", "", "x = 1", "n = ", "n % 0 = 1", "n = 1.5", "n = a", "n in 1..2"]
)
def test_unsupported_relations(text):
    with pytest.raises(ValueError) as caught:
        _parse_relation(text)
    assert str(caught.value) == f"Unsupported CLDR 48.2 plural relation: {text!r}"


@pytest.mark.parametrize(
    "record",
    [_Range(0, 1), _parse_relation("n % 10 = 1"), _parse_rule("i = 1 and v = 0")],
    ids=["range", "relation", "rule"],
)
@pytest.mark.parametrize("other", [None, 1, "n = 1", (0, 1)])
def test_records_are_unequal_to_other_objects(record, other):
    assert record != other and not record == other
    assert [other, record].index(record) == 1


def test_parse_rule_structure_and_cache():
    rule = _parse_rule("n = 1 or t != 0 and i = 0,1")
    assert [[r.operand for r in group] for group in rule.alternatives] == [["n"], ["t", "i"]]
    assert _parse_rule("n = 1 or t != 0 and i = 0,1") is rule


@pytest.mark.parametrize(
    "locale, value, expected",
    [
        ("en", 1, P.ONE),
        ("en", "1", P.ONE),
        ("en", 1.0, P.OTHER),
        ("en", "1.50", P.OTHER),
        ("en", 0, P.OTHER),
        ("en", "1.5", P.OTHER),
        ("en_US", 1, P.ONE),
        ("EN-us", 1, P.ONE),
        ("xx", 1, P.OTHER),
        ("", 1, P.OTHER),
        ("ja", 1, P.OTHER),
        ("pt", 0, P.ONE),
        ("pt_BR", 0, P.ONE),
        ("pt_PT", 0, P.OTHER),
        ("pt-PT", 1, P.ONE),
        ("kok_Latn_IN", 0, P.ONE),
        ("zh-Hant-TW", 1, P.OTHER),
        ("cs", 1, P.ONE),
        ("cs", 3, P.FEW),
        ("cs", 5, P.OTHER),
        ("cs", "1.5", P.MANY),
        ("ak", 0.5, P.OTHER),
        ("ak", 1, P.ONE),
        ("ru", 21, P.ONE),
        ("ru", 10**30 + 22, P.FEW),
        ("ru", "1.5", P.OTHER),
        ("fr", 10**30, P.MANY),
        ("fr", "1e6", P.MANY),
        ("ar", 0, P.ZERO),
        ("ar", 103, P.FEW),
        ("ar", 111, P.MANY),
        ("cy", 6, P.MANY),
        ("lv", 0, P.ZERO),
        ("en", -1, P.ONE),
        ("en", Decimal("1"), P.ONE),
    ],
)
def test_cardinal_category(locale, value, expected):
    assert plural_category(locale, value) is expected


@pytest.mark.parametrize(
    "value, expected",
    [
        (1, P.ONE),
        (21, P.ONE),
        (2, P.TWO),
        (3, P.FEW),
        (4, P.OTHER),
        (11, P.OTHER),
        (12, P.OTHER),
        (112, P.OTHER),
        (103, P.FEW),
    ],
)
def test_ordinal_category(value, expected):
    assert plural_category("en", value, PluralType.ORDINAL) is expected
    assert plural_category("en", value, plural_type=PluralType.ORDINAL) is expected


def test_ordinal_pt_pt_falls_back_to_pt():
    assert _raw_locale_rules("pt_PT", PluralType.ORDINAL) == ()
    assert _raw_locale_rules("pt_PT", PluralType.CARDINAL)[0] == ("one", "i = 1 and v = 0")


def test_locale_rules_are_cached_per_spelling():
    first = _locale_rules("cs", PluralType.CARDINAL)
    assert _locale_rules("cs", PluralType.CARDINAL) is first
    assert _locale_rules("CS", PluralType.CARDINAL) == first
    assert [category for category, _ in first] == ["one", "few", "many"]


@pytest.mark.parametrize(
    "locale, value, plural_type, error, message",
    [
        ("en", "abc", PluralType.CARDINAL, ValueError, "Invalid plural number 'abc'"),
        ("xx", "abc", PluralType.CARDINAL, ValueError, "Invalid plural number 'abc'"),
        (None, 1, PluralType.CARDINAL, TypeError, "str object expected; got None"),
        ("en", 1, "cardinal", TypeError, "PluralType object expected; got str"),
    ],
)
def test_category_errors(locale, value, plural_type, error, message):
    with pytest.raises(error) as caught:
        plural_category(locale, value, plural_type)
    assert str(caught.value) == message


def test_concurrent_selection_agrees():
    expected = [plural_category("pl", n) for n in range(300)]
    results = []

    def work(locale):
        results.append([plural_category(locale, n) for n in range(300)])

    threads = [threading.Thread(target=work, args=(f"pl-X{k}",)) for k in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [expected] * 8


def test_module_exports():
    assert plural_rules.__all__ == [
        "CLDR_VERSION",
        "DecimalQuantity",
        "PluralType",
        "gettext_category_indexes",
        "gettext_plural_forms",
        "plural_category",
    ]
    assert plural_rules.CLDR_VERSION == "48.2"
    assert [str(member) for member in PluralType] == ["cardinal", "ordinal"]
