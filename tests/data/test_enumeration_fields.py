"""A record field typed by a string enumeration takes the enumeration's values as plain
texts, storing the member; any other text is refused naming the field and every value it
takes; a member of another enumeration is still a type error."""

import pytest

from pavix.data.structure import Data, Plural, PluralCategory, TargetData, TranslationStatus
from pavix.data.tag_types import TieData, TieType

CASES = [
    (lambda: Data("Hello"), "status", TranslationStatus),
    (lambda: TargetData("Hallo"), "status", TranslationStatus),
    (lambda: Plural("one"), "category", PluralCategory),
    (lambda: TieData("1", TieType.BR, {}), "type", TieType),
]


@pytest.mark.parametrize(("make", "field", "enumeration"), CASES)
def test_every_value_of_the_enumeration_is_taken_as_text(make, field, enumeration):
    record = make()
    for member in enumeration:
        setattr(record, field, str(member.value))
        assert getattr(record, field) is member


@pytest.mark.parametrize(
    ("build", "enumeration"),
    [
        (lambda value: Data("Hello", status=value), TranslationStatus),
        (lambda value: TargetData(status=value), TranslationStatus),
        (lambda value: Plural("one", category=value), PluralCategory),
    ],
)
def test_a_record_is_built_from_the_text_of_a_value(build, enumeration):
    member = list(enumeration)[1]
    assert (
        getattr(build(member.value), "status" if enumeration is TranslationStatus else "category")
        is member
    )


@pytest.mark.parametrize(("make", "field", "enumeration"), CASES)
def test_a_text_outside_the_enumeration_names_the_field_and_its_values(make, field, enumeration):
    record = make()
    before = getattr(record, field)
    with pytest.raises(ValueError) as raised:
        setattr(record, field, "Translated ")
    message = str(raised.value)
    assert message.startswith(f"{field}: 'Translated ' is not a valid {enumeration.__name__}")
    assert message.endswith(", ".join(repr(member.value) for member in enumeration))
    assert getattr(record, field) is before


def test_a_member_of_another_enumeration_stays_a_type_error():
    unit = Data("Hello")
    with pytest.raises(
        TypeError,
        match="TranslationStatus object expected; got pavix.data.structure.PluralCategory",
    ):
        unit.status = PluralCategory.OTHER
    with pytest.raises(TypeError, match="got int"):
        unit.status = 1
