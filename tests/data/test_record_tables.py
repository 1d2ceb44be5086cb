"""What a record table's words mean, seen through the public records built from them."""

import dataclasses
from decimal import Decimal

import pytest

from pavix.data.structure import ConversionStats, Data, Meta, TranslationStatus
from pavix.messages.message_format import SelectNode, SelectorKind
from pavix.messages.plural_rules import DecimalQuantity


class DecimalSubclass(Decimal):
    pass


@pytest.mark.parametrize(
    ("make", "message"),
    [
        # exactly(...): the named class itself, no subclass.
        (
            lambda: DecimalQuantity(DecimalSubclass(1), 1, 0, 0, 0, 0),
            r"^DecimalQuantity\.value: decimal\.Decimal object expected; "
            r"got [\w.]*DecimalSubclass$",
        ),
        # A field without or_none(...) refuses None.
        (lambda: Data(None), "^Data.source: str object expected; got None$"),
        (
            lambda: Data("x", meta=None),
            "^Data.meta: pavix.data.structure.Meta object expected; got None$",
        ),
        # kFloat takes an int but no text.
        (
            lambda: ConversionStats(1, 1, 1, 1, "1"),
            "^ConversionStats.seconds: float object expected; got str$",
        ),
    ],
)
def test_refused_values(make, message):
    with pytest.raises(TypeError, match=message):
        make()


def test_accepted_values():
    # instance_of(...): the named class or a subclass.
    offset = DecimalSubclass(2)
    node = SelectNode("n", SelectorKind.PLURAL, offset, ())
    assert node.offset is offset
    # or_none(...) adds None to the accepted values.
    assert Data("x", target=None).target is None
    # kFloat stores an int as a float.
    seconds = ConversionStats(1, 1, 1, 1, 2).seconds
    assert (type(seconds), seconds) == (float, 2.0)


def field_of(cls, name):
    return next(f for f in dataclasses.fields(cls) if f.name == name)


@pytest.mark.parametrize(
    ("cls", "name", "annotation", "default"),
    [
        (Data, "source", "str", dataclasses.MISSING),
        (Data, "target", "str | None", None),
        (Data, "plural", "Plural | None", None),
        (Data, "status", "TranslationStatus", TranslationStatus.UNKNOWN),
        (SelectNode, "offset", "Decimal", dataclasses.MISSING),
        (DecimalQuantity, "c", "int", 0),
    ],
)
def test_fields_carry_their_annotation_and_default(cls, name, annotation, default):
    field = field_of(cls, name)
    assert (field.type, field.default) == (annotation, default)


@pytest.mark.parametrize(
    ("name", "factory"),
    [("targets", dict), ("comments", list), ("meta", Meta)],
)
def test_fresh_defaults_are_made_per_record(name, factory):
    assert field_of(Data, name).default_factory is factory
    first, second = Data("a"), Data("b")
    assert getattr(first, name) == factory() and getattr(first, name) is not getattr(second, name)
