"""``filter`` with a predicate and ``where`` with a dotted path into the unit record."""

import pytest

from pavix.data.structure import TranslationStatus
from pavix.logic import Pavix, _values_at_path


@pytest.mark.parametrize(
    ("key_path", "value", "expected"),
    [
        ("status", "translated", ["open"]),
        ("status", TranslationStatus.TRANSLATED, ["open"]),
        ("meta.usage_count", 3, ["close"]),
        ("meta.usage_count", 3.0, []),
        ("targets.de.text", "Öffnen", ["open"]),
        ("comments.context", "verb", ["open"]),
        ("extensions.tags", "ui", []),
        ("extensions.tags", "['ui', 'menu']", ["open"]),
        ("plural.count", 1, ["files"]),
        ("no_such_field", "x", []),
        ("", "", []),
        ("target", None, []),
        ("target", "Speichern", ["save"]),
        ("plural.variant.more", "one", []),
    ],
)
def test_where(document, key_path, value, expected):
    assert Pavix(document).where(key_path, value) == expected


def test_where_compares_a_record_by_its_text_form(document):
    meta = document.data["close"].meta
    assert Pavix(document).where("meta", meta) == ["close"]


def test_where_refuses_a_path_that_is_no_text(document):
    with pytest.raises(TypeError):
        Pavix(document).where(["status"], "translated")


def test_none_matches_only_a_stored_text_none(document):
    document.data["save"].target = "None"
    assert Pavix(document).where("target", None) == ["save"]


def test_lists_are_walked_and_flattened():
    assert _values_at_path([[{"a": 1}], {"a": 2}, {"b": 3}], ["a"]) == ["1", "2"]
    assert _values_at_path(({"a": 1},), ["a"]) == []


def test_filter_keeps_units_in_document_order(document):
    facade = Pavix(document)
    assert facade.filter(lambda unit_id, unit: unit.plural is None) == ["open", "close", "save"]


@pytest.mark.parametrize("result", [1, "yes", None])
def test_filter_needs_a_real_boolean(document, result):
    with pytest.raises(TypeError):
        Pavix(document).filter(lambda unit_id, unit: result)


def test_a_predicate_that_adds_units_ends_the_call(document):
    def grow(unit_id, unit):
        document.data[unit_id + "+"] = unit
        return True

    with pytest.raises(RuntimeError, match="dictionary changed size during iteration"):
        Pavix(document).filter(grow)


def test_a_predicate_error_ends_the_call(document):
    def broken(unit_id, unit):
        raise LookupError(unit_id)

    with pytest.raises(LookupError, match="open"):
        Pavix(document).filter(broken)
