"""Staged-row measures, batching and de-duplication, without a server."""

import json
import math

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from tm_documents import document

from pavix.db.load import loading
from pavix.db.models import (
    CommentInsertRow,
    PartInsertRow,
    SerializedUnit,
    TagInsertRow,
    UnitInsertRow,
)
from pavix.db.serialization import iter_serialized_units

# Field kinds of each staged row, as the staging tables hold them.
TEXT, INTEGER, FLAG, JSON = "text", "integer", "flag", "json"
KINDS = {
    UnitInsertRow: dict(
        load_id=TEXT, id=TEXT, unit_key=TEXT, source_text=TEXT, target_text=TEXT,
        source_locale=TEXT, target_locale=TEXT, status=TEXT, previous_source=TEXT,
        next_source=TEXT, project=TEXT, domain=TEXT, usage_count=INTEGER, plural_variant=TEXT,
        plural_count=INTEGER, plural_category=TEXT, extensions=JSON, source_match_text=TEXT,
        placeholder_signature=TEXT, placeholder_index_version=INTEGER,
    ),
    TagInsertRow: dict(
        load_id=TEXT, source_locale=TEXT, tag_id=TEXT, tag_type=TEXT, position=INTEGER,
        tag_order=INTEGER, attribute_data=TEXT, pair_id=TEXT, original_name=TEXT,
        original_text=TEXT, attributes=JSON, is_source=FLAG,
    ),
    PartInsertRow: dict(
        load_id=TEXT, source_locale=TEXT, is_source=FLAG, position=INTEGER, part_type=TEXT,
        value=TEXT,
    ),
    CommentInsertRow: dict(
        load_id=TEXT, source_locale=TEXT, context=TEXT, timestamp=TEXT, context_key=TEXT,
        system=TEXT, project=TEXT, creator_id=TEXT, extensions=JSON,
    ),
}  # fmt: skip


def measure(value, kind):
    if value is None and kind in (TEXT, INTEGER):
        return 2
    if kind == TEXT:
        return len(value.encode())
    if kind == INTEGER:
        return len(str(value))
    if kind == FLAG:
        return 1
    return len(json.dumps(value, ensure_ascii=False, separators=(",", ":")).encode())


def row_bytes(row):
    kinds = KINDS[type(row)]
    return len(kinds) + sum(measure(getattr(row, name), kind) for name, kind in kinds.items())


def oracle_bytes(item):
    rows = [item.unit, *item.tags, *item.parts, *item.comments]
    return sum(row_bytes(row) for row in rows)


json_values = st.recursive(
    st.none() | st.booleans() | st.integers() | st.floats() | st.text(),
    lambda inner: st.lists(inner, max_size=3) | st.dictionaries(st.text(), inner, max_size=3),
    max_leaves=8,
)
json_objects = st.dictionaries(st.text(), json_values, max_size=4)
texts = st.text()
integers = st.integers(min_value=-(2**70), max_value=2**70)


@st.composite
def serialized_units(draw):
    unit = UnitInsertRow(
        **{
            name: draw(
                json_objects
                if kind == JSON
                else (st.none() | integers)
                if name == "plural_count"
                else integers
                if kind == INTEGER
                else (st.none() | texts)
                if name == "target_text"
                else texts
            )
            for name, kind in KINDS[UnitInsertRow].items()
        }
    )

    def rows(record):
        strategy = {TEXT: texts, INTEGER: integers, FLAG: st.booleans(), JSON: json_objects}
        fields = {name: strategy[kind] for name, kind in KINDS[record].items()}
        return st.lists(st.builds(record, **fields), max_size=2)

    return SerializedUnit(
        unit=unit,
        tags=draw(rows(TagInsertRow)),
        parts=draw(rows(PartInsertRow)),
        comments=draw(rows(CommentInsertRow)),
    )


@settings(max_examples=300, deadline=None)
@given(serialized_units())
def test_measure_equals_the_bytes_of_each_value(item):
    assert loading._serialized_unit_bytes(item) == oracle_bytes(item)


def empty_row(record):
    """A row of `record` with every text empty, every integer 0 and every JSON object {}."""
    blank = {TEXT: "", INTEGER: 0, FLAG: True, JSON: {}}
    return record(**{name: blank[kind] for name, kind in KINDS[record].items()})


@pytest.mark.parametrize(
    ("record", "size"), [(PartInsertRow, 8), (TagInsertRow, 17), (CommentInsertRow, 11)]
)
def test_child_rows_count_their_columns(record, size):
    row = empty_row(record)
    unit = empty_row(UnitInsertRow)
    lists = {"tags": [], "parts": [], "comments": []}
    lists[
        {PartInsertRow: "parts", TagInsertRow: "tags", CommentInsertRow: "comments"}[type(row)]
    ] = [row]
    assert loading._serialized_unit_bytes(SerializedUnit(unit=unit, **lists)) == 25 + size
    unit.target_text = None
    unit.plural_count = None
    assert loading._serialized_unit_bytes(SerializedUnit(unit=unit, **lists)) == 28 + size


def sized(size, key="k"):
    """A row set whose measure is exactly `size` bytes."""
    (item,) = iter_serialized_units(document([(key, "", "t")]))
    item.unit.source_text = "x" * (size - loading._serialized_unit_bytes(item))
    assert loading._serialized_unit_bytes(item) == size
    return item


def batches(sizes, batch_size=100, budget=10**9):
    units = [sized(size, f"k{i}") for i, size in enumerate(sizes)]
    found = loading._iter_load_batches(units, batch_size=batch_size, max_batch_bytes=budget)
    return [[loading._serialized_unit_bytes(item) for item in batch] for batch in found]


@pytest.mark.parametrize(
    ("sizes", "batch_size", "budget", "expected"),
    [
        ([300] * 5, 2, 10**9, [[300, 300], [300, 300], [300]]),
        ([600, 500, 150], 100, 1000, [[600], [500, 150]]),
        ([300, 1000, 300], 100, 1000, [[300], [1000], [300]]),
        ([300] * 3, 1, 10**9, [[300], [300], [300]]),
        ([], 5, 100, []),
    ],
)
def test_batches_respect_both_bounds(sizes, batch_size, budget, expected):
    assert batches(sizes, batch_size, budget) == expected


@pytest.mark.parametrize(("key", "shown"), [("k1", "'k1'"), ("it's", '"it\'s"')])
def test_oversized_row_fails_before_its_batch_is_handed_out(key, shown):
    units = iter([sized(300), sized(1001, key)])
    found = loading._iter_load_batches(units, batch_size=100, max_batch_bytes=1000)
    with pytest.raises(ValueError) as caught:
        next(found)
    assert str(caught.value) == (
        f"translation-memory unit {shown} requires 1001 serialized bytes; max_batch_bytes is 1000"
    )


def test_batcher_refuses_other_items():
    with pytest.raises(TypeError):
        list(loading._iter_load_batches([object()], batch_size=1, max_batch_bytes=1))


def rows_of(*units, **unit_fields):
    rows = list(iter_serialized_units(document(units)))
    for row in rows:
        for name, value in unit_fields.items():
            setattr(row.unit, name, value)
    return rows


@pytest.mark.parametrize(
    ("rows", "kept"),
    [
        # the identity is exact: letter case tells units apart
        (rows_of(("a", "Hello", "Hallo"), ("b", "HELLO", "Hallo")), [0, 1]),
        (rows_of(("a", "Hello", "Hallo"), ("b", "Hello", "hallo")), [0, 1]),
        (rows_of(("a", "Hello", None), ("b", "Hello", None)), [0, 1]),
        (rows_of(("a", "İ", "x"), ("b", "i̇", "x")), [0, 1]),
        (rows_of(("a", "Hello", "x"), ("b", "Hello", "x"), plural_category="few"), [0]),
        (rows_of(("a", "Hello", "x"), ("b", "Hello", "x"), previous_source="Intro"), [0]),
    ],
)
def test_deduplication_keeps_the_first_row_of_each_identity(rows, kept):
    assert loading._deduplicate_batch(rows) == [rows[i] for i in kept]


def test_deduplication_keys_contexts_without_ambiguity():
    first, second = rows_of(("a", "x", "y"), ("b", "x", "y"))
    first.unit.previous_source, first.unit.next_source = "a|b", "c"
    second.unit.previous_source, second.unit.next_source = "a", "b|c"
    assert loading._deduplicate_batch([first, second]) == [first, second]
    untranslated = rows_of(("a", "x", None), ("b", "x", None))
    untranslated[1].unit.unit_key = "a"
    assert loading._deduplicate_batch(untranslated) == untranslated[:1]


def test_deduplication_sees_locales_and_keeps_the_batch():
    first, second = rows_of(("a", "x", "y"), ("b", "x", "y"))
    second.unit.target_locale = "fr"
    batch = [first, second]
    assert loading._deduplicate_batch(batch) == batch and batch == [first, second]
    assert not math.isnan(loading._serialized_unit_bytes(first))
