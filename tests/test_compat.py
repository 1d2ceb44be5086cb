import pytest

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
        "new", "draft", "translated", "reviewed", "approved", "rejected", "unknown"]
    assert [m.value for m in PluralCategory] == [
        "generic", "zero", "one", "two", "few", "many", "other"]
