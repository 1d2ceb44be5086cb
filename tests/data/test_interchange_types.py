import pytest

from pavix.data.interchange_types import DEFAULT_DICT_FIELDS, DictField, StringMode


def test_default_fields():
    assert [str(f) for f in DEFAULT_DICT_FIELDS] == [
        "source_language",
        "target_language",
        "source",
        "target",
        "domain",
    ]


def test_lookup_is_by_value_only():
    assert StringMode("raw") is StringMode.RAW
    assert DictField("unit_id") is DictField.UNIT_ID
    with pytest.raises(ValueError):
        StringMode("RAW")
    with pytest.raises(ValueError):
        DictField("SOURCE_LANGUAGE")
