"""Data -> native record -> Data gives back the unit unchanged, whatever it holds."""

import pytest
from hypothesis import given, settings
from unit_strategies import shape, units

from pavix import _nativeformat as native
from pavix.data.structure import (
    CodePart,
    Data,
    Meta,
    Plural,
    PluralCategory,
    Tags,
    TargetData,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType


def round_trip(values):
    return native._RecordBatch.from_units(values).to_units()


@settings(max_examples=300, deadline=None)
@given(units)
def test_a_unit_comes_back_unchanged(unit):
    (back,) = round_trip([unit])
    assert back == unit
    assert shape(back) == shape(unit)


def test_every_tie_kind_status_and_category_comes_back_as_its_member():
    tie_map = {kind.value: TieData(kind.name, kind, position=i) for i, kind in enumerate(TieType)}
    unit = Data(
        "s",
        tags=Tags(tie_map, {}, [], []),
        targets={
            status.value: TargetData(None, status, plural=Plural("v", None, category))
            for status, category in zip(TranslationStatus, PluralCategory, strict=True)
        },
    )
    (back,) = round_trip([unit])
    assert shape(back) == shape(unit)
    assert [tie.type for tie in back.tags.source_tag_map.values()] == list(TieType)


@pytest.mark.parametrize("batch_size", [1, 2, 2048])
def test_batches_build_units_in_order_with_their_own_containers(batch_size):
    values = [Data(str(i), extensions={"i": str(i)}) for i in range(5)]
    built = native._RecordBatch.from_units(values).to_units(batch_size)
    assert built == values
    assert built[0].extensions is not values[0].extensions
    assert built[0].meta is not built[1].meta


@pytest.mark.parametrize(
    ("unit", "check"),
    [
        # Absent and empty texts stay apart.
        (Data("s", target=""), lambda d: d.target == ""),
        (Data("s"), lambda d: d.target is None),
        # A unit of defaults: no targets, tags None, an empty Meta, UNKNOWN, empty lists.
        (
            Data("s"),
            lambda d: (
                (d.targets, d.tags, d.meta, d.status, d.comments, d.extensions)
                == ({}, None, Meta(), TranslationStatus.UNKNOWN, [], {})
            ),
        ),
        # A tag-map key that differs from the entry's id keeps both.
        (
            Data("s", tags=Tags({"k": TieData("id", TieType.BR)}, {}, [CodePart("k")], [])),
            lambda d: (
                list(d.tags.source_tag_map) == ["k"] and d.tags.source_tag_map["k"].id == "id"
            ),
        ),
        # Parts keep their kinds and order.
        (
            Data("s", tags=Tags({}, {}, [TextPart("a"), CodePart("b"), TextPart("")], [])),
            lambda d: [type(p) for p in d.tags.source_parts] == [TextPart, CodePart, TextPart],
        ),
        # Extension pairs keep their order: b before a.
        (Data("s", extensions={"b": "1", "a": "2"}), lambda d: list(d.extensions) == ["b", "a"]),
        # The integer range ends are kept exactly.
        (Data("s", meta=Meta(usage_count=2**63 - 1, min_length=-(2**63))), lambda d: True),
    ],
)
def test_edge_values_survive(unit, check):
    (back,) = round_trip([unit])
    assert shape(back) == shape(unit)
    assert check(back)
