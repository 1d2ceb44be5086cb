"""Native calls that read the fields of the records they are given check that each item is a
record of the class they read before reading it: anything else is a TypeError naming the
argument, never a read of memory the object does not have."""

import pytest
from pavix.pavixcore import content, db, po_extraction

import pavix.db.models as models
from pavix.data.structure import TranslationStatus


class UnitFetchRow:
    """A look-alike a program might put in the record class's place."""

    def __init__(self):
        self.id = "00000000-0000-0000-0000-000000000000"


def raising_returned(results):
    """A batch call hands each unit's failure back in place of the unit."""
    (result,) = results
    if isinstance(result, Exception):
        raise result
    return result


NOT_RECORDS = {
    "object": object(),
    "text": "x",
    "number": 1,
    "class": int,
    "enumeration member": TranslationStatus.UNKNOWN,
}

CALLS = {
    "unit_id_array": (lambda item: db.unit_id_array([item]), "units: UnitFetchRow"),
    "units_with_children": (
        lambda item: db.units_with_children([item], [], [], []),
        "units: UnitFetchRow",
    ),
    "deserialize_unit": (db.deserialize_unit, "children: UnitWithChildren"),
    "deserialize_units": (
        lambda item: raising_returned(db.deserialize_units([item])),
        "children: UnitWithChildren",
    ),
    "multilingual_units": (
        lambda item: db.multilingual_units([item]),
        "children: UnitWithChildren",
    ),
    "serialized_unit_bytes": (db.serialized_unit_bytes, "item: SerializedUnit"),
    "storable_unit_bytes": (db.storable_unit_bytes, "item: SerializedUnit"),
    "metadata_from_header": (po_extraction.metadata_from_header, "PoEntryRecord"),
    "plain_text": (content.plain_text, "Segment"),
    "validate": (content.validate, "Segment"),
}


@pytest.mark.parametrize("item", list(NOT_RECORDS))
@pytest.mark.parametrize("call", list(CALLS))
def test_a_non_record_is_refused_naming_the_argument(call, item):
    function, names = CALLS[call]
    with pytest.raises(TypeError, match=f"{names} object expected; got "):
        function(NOT_RECORDS[item])


def test_an_object_of_a_class_put_in_the_record_class_place_is_refused(monkeypatch):
    monkeypatch.setattr(models, "UnitFetchRow", UnitFetchRow)
    with pytest.raises(TypeError, match="units: UnitFetchRow object expected; got "):
        db.unit_id_array([UnitFetchRow()])
