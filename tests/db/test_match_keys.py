"""Match keys, context normal form and tag signatures, checked against str.casefold/split."""

import pytest

from pavix.data.structure import Data, Tags
from pavix.data.tag_types import TieData, TieType
from pavix.database import serialize_unit
from pavix.db.search.matching import (
    _normalize_canonical_text,
    canonical_match_text,
    normalize_text,
    tag_rows_signature,
    tags_signature,
    tags_signature_from_tags,
)
from pavix.placeholders import canonicalize


def oracle_normal(value):
    return " ".join(value.casefold().split())


def oracle_canonical(value):
    """Markers protected by a sentinel that does not occur in the folded text."""
    counter = 0
    while f"\ufdd0pavix{counter}\ufdef" in value.casefold():
        counter += 1
    sentinel = f"\ufdd0PAVIX{counter}\ufdef"
    normal = " ".join(value.replace("\x1f", sentinel).casefold().split())
    return normal.replace(sentinel.casefold(), "\x1f")


@pytest.mark.parametrize(
    "value, expected",
    [
        ("", ""),
        (" \t\n\u00a0\u3000", ""),
        ("  Hello\t\tWORLD \n", "hello world"),
        ("Straße", "strasse"),
        ("a\x1fb", "a b"),
        ("\u2028x\u205fY\u0085", "x y"),
    ],
)
def test_normal_form(value, expected):
    assert normalize_text(value) == expected == oracle_normal(value)


@pytest.mark.parametrize(
    "value, expected",
    [
        ("A\x1fB", "a\x1fb"),
        ("x  \x1f  y", "x \x1f y"),
        ("\x1f", "\x1f"),
        (" \x1f ", "\x1f"),
        ("\x1f\x1fEnd ", "\x1f\x1fend"),
        ("\ufdd0PaViX0\ufdef \x1f", "\ufdd0pavix0\ufdef \x1f"),
    ],
)
def test_canonical_normal_form_keeps_markers(value, expected):
    assert _normalize_canonical_text(value) == expected == oracle_canonical(value)


@pytest.mark.parametrize(
    "source",
    ["Hello  World", "Delete %s files?", "Straße {name}\tund %(count)d", "", "%1$s of %2$s"],
)
def test_match_key_is_the_normalised_canonical_text(source):
    engine = canonicalize(source)
    key = canonical_match_text(source)
    assert key.text == oracle_canonical(engine.text)
    assert key.signature == engine.signature


def test_stored_key_equals_the_query_key():
    """The loader keys rows with the same rule the matcher keys queries."""
    source = "Copy  %s to\u00a0{dest}"
    row = serialize_unit("k", Data(source=source, target="x"), "en", "de").unit
    key = canonical_match_text("COPY %s TO {dest}")
    assert (row.source_match_text, row.placeholder_signature) == (key.text, key.signature)


def tie(tag_id, type_, order, pair_id=None):
    return TieData(
        id=tag_id,
        type=TieType(type_),
        attributes={},
        attribute_data="",
        position=0,
        order=order,
        pair_id=pair_id,
    )


def tags(*codes):
    return Tags(source_tag_map={code.id: code for code in codes}, source_parts=[])


@pytest.mark.parametrize(
    "unit, expected",
    [
        (Data(source="x"), ()),
        (Data(source="x", tags=tags()), ()),
        (
            Data(source="x", tags=tags(tie("2", "b.close", 1, "p"), tie("1", "b.open", 0, "p"))),
            (("b.open", "p"), ("b.close", "p")),
        ),
        # Equal order numbers: by reference, as the stored rows are read back.
        (
            Data(source="x", tags=tags(tie("b", "i.open", 0), tie("a", "br.standalone", 0, ""))),
            (("br.standalone", None), ("i.open", None)),
        ),
    ],
)
def test_unit_tag_signature(unit, expected):
    assert tags_signature(unit) == expected


def test_stored_tag_rows_give_the_unit_signature():
    """The tag rows the loader stores, in the server's order, give the unit's own signature."""
    unit_tags = tags(tie("b", "i.open", 0), tie("a", "br.standalone", 0, ""), tie("c", "a.open", 2))
    rows = serialize_unit("k", Data(source="x", tags=unit_tags), "en", "de").tags
    ordered = sorted((r for r in rows if r.is_source), key=lambda r: (r.tag_order, r.tag_id))
    pairs = [(row.tag_type, row.pair_id) for row in ordered]
    assert tag_rows_signature(pairs) == tags_signature_from_tags(unit_tags)


@pytest.mark.parametrize(
    "rows, expected",
    [
        ([], ()),
        ([("b.open", "")], (("b.open", None),)),
        ([("a", "1"), ("b", "")], (("a", "1"), ("b", None))),
    ],
)
def test_tag_rows_signature(rows, expected):
    assert tag_rows_signature(rows) == expected


@pytest.mark.parametrize(
    "call, argument",
    [
        (normalize_text, 1),
        (canonical_match_text, b"x"),
        (tags_signature_from_tags, None),
        (tags_signature, "x"),
        (tag_rows_signature, [("a", None)]),
        (tag_rows_signature, [("a",)]),
    ],
)
def test_wrong_kinds(call, argument):
    with pytest.raises(TypeError):
        call(argument)
