from fractions import Fraction

import pytest

from pavix.compat import StrEnum
from pavix.data.structure import PluralCategory, TranslationStatus


def test_member_is_its_value_as_text():
    assert str(PluralCategory.ONE) == "one"
    assert f"{PluralCategory.FEW}" == "few"
    assert f"count: {PluralCategory.FEW:>5}" == "count:   few"
    assert TranslationStatus.NEW == "new"
    assert TranslationStatus.NEW + "!" == "new!"
    assert len(TranslationStatus.APPROVED) == len("approved")


def test_lookup_by_value_is_exact():
    assert TranslationStatus("approved") is TranslationStatus.APPROVED
    with pytest.raises(ValueError):
        TranslationStatus("Approved")
    with pytest.raises(ValueError):
        TranslationStatus("APPROVED")
    assert TranslationStatus["APPROVED"] is TranslationStatus.APPROVED


def test_member_and_value_are_interchangeable_keys():
    by_member = {TranslationStatus.DRAFT: 1}
    by_text = {"draft": 2}
    assert by_member["draft"] == 1
    assert by_text[TranslationStatus.DRAFT] == 2


def test_declaration_order():
    assert [m.value for m in TranslationStatus] == [
        "new",
        "draft",
        "translated",
        "reviewed",
        "approved",
        "rejected",
        "unknown",
    ]
    assert [m.value for m in PluralCategory] == [
        "generic",
        "zero",
        "one",
        "two",
        "few",
        "many",
        "other",
    ]


@pytest.mark.parametrize(
    ("value", "found"),
    [(3, "int"), (None, "None"), (Fraction(1, 2), "fractions.Fraction")],
)
def test_text_form_of_a_non_text_value_fails_in_the_package_format(value, found):
    class Odd(StrEnum):
        def __new__(cls, value):
            member = str.__new__(cls, "odd")
            member._value_ = value
            return member

        ODD = value

    with pytest.raises(TypeError, match=f"^str object expected; got {found}$"):
        str(Odd.ODD)
