from decimal import Decimal

import pytest

from pavix.messages.plural_rules import DecimalQuantity

FIELDS = ("value", "i", "v", "w", "f", "t", "c", "e")


@pytest.mark.parametrize(
    "value, expected",
    [
        (1, (Decimal(1), 1, 0, 0, 0, 0, 0, 0)),
        (1.0, (Decimal(1), 1, 1, 0, 0, 0, 0, 0)),
        (-3, (Decimal(3), 3, 0, 0, 0, 0, 0, 0)),
        ("1.50", (Decimal("1.50"), 1, 2, 1, 50, 5, 0, 0)),
        ("0.00", (Decimal(0), 0, 2, 0, 0, 0, 0, 0)),
        ("1.5e3", (Decimal(1500), 1500, 1, 1, 5, 5, 0, 3)),
        ("1e6", (Decimal(1000000), 1000000, 0, 0, 0, 0, 0, 6)),
        ("2e-1", (Decimal("0.2"), 0, 0, 0, 0, 0, 0, -1)),
        ("1E+03", (Decimal(1000), 1000, 0, 0, 0, 0, 0, 3)),
        (".5", (Decimal("0.5"), 0, 1, 1, 5, 5, 0, 0)),
        ("5.", (Decimal(5), 5, 0, 0, 0, 0, 0, 0)),
        (1e16, (Decimal(10**16), 10**16, 0, 0, 0, 0, 0, 16)),
        (1.5e-07, (Decimal("1.5e-7"), 0, 1, 1, 5, 5, 0, -7)),
        (Decimal("1.50"), (Decimal("1.50"), 1, 2, 1, 50, 5, 0, 0)),
        (Decimal("-1.5E+3"), (Decimal(1500), 1500, 1, 1, 5, 5, 0, 3)),
        (10**30, (Decimal(10**30), 10**30, 0, 0, 0, 0, 0, 0)),
        (
            "123456789012345678901234567890.25",
            (
                Decimal("123456789012345678901234567890.25"),
                123456789012345678901234567890,
                2,
                2,
                25,
                25,
                0,
                0,
            ),
        ),
    ],
)
def test_from_value(value, expected):
    quantity = DecimalQuantity.from_value(value)
    assert tuple(getattr(quantity, name) for name in FIELDS) == expected


def test_value_keeps_the_written_digits():
    quantity = DecimalQuantity.from_value("1.50")
    assert str(quantity.operand("n")) == "1.50"
    assert quantity.operand("f") == Decimal(50)
    assert isinstance(quantity.operand("v"), Decimal)


@pytest.mark.parametrize("value", ["abc", "", "1.2.3", "--1", "1e", "1_000", True, None, [1]])
def test_invalid_numbers(value):
    with pytest.raises(ValueError) as caught:
        DecimalQuantity.from_value(value)
    assert str(caught.value) == f"Invalid plural number {value!r}"


def test_not_a_number_and_infinity():
    with pytest.raises(ValueError):
        DecimalQuantity.from_value(float("nan"))
    with pytest.raises(OverflowError):
        DecimalQuantity.from_value("-Infinity")


def test_integer_part_too_large_for_the_record():
    with pytest.raises(OverflowError, match="has more than 1000000 integer digits"):
        DecimalQuantity.from_value("1e999999999")


@pytest.mark.parametrize("name", ["x", "N", "nn", ""])
def test_unknown_operand(name):
    with pytest.raises(ValueError, match="^Unknown CLDR plural operand "):
        DecimalQuantity.from_value(1).operand(name)


def test_record_is_immutable_and_compared_by_fields():
    one = DecimalQuantity.from_value(1)
    assert one == DecimalQuantity(Decimal(1), 1, 0, 0, 0, 0)
    with pytest.raises(AttributeError):
        one.i = 2
