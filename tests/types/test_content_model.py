import copy
import dataclasses
import pickle

import pytest
from hypothesis import given
from hypothesis import strategies as st

from pavix.data.structure import CodePart, TextPart
from pavix.types.content import (
    ConversionDiagnostic,
    ConversionOutcome,
    ConversionReport,
    InlineCodeKind,
    NativeCode,
    Segment,
    TagAttribute,
    TagIntegrityError,
    TagSyntax,
)

OPEN, CLOSE = InlineCodeKind.OPEN, InlineCodeKind.CLOSE


def test_immutable_records_are_frozen_and_hashable(code):
    attribute = TagAttribute(None, "class", "x")
    first = code(attributes=[attribute])
    second = code(attributes=[TagAttribute(None, "class", "x")])
    assert first == second and hash(first) == hash(second)
    assert len({first, second}) == 1
    with pytest.raises(dataclasses.FrozenInstanceError):
        first.id = "c2"
    with pytest.raises(dataclasses.FrozenInstanceError):
        del first.native
    assert first.id == "c1"
    assert dataclasses.is_dataclass(first)


def test_record_fields_are_typed(code):
    with pytest.raises(
        TypeError,
        match=r"^NativeCode\.syntax: pavix\.types\.content\.TagSyntax object expected; "
        r"got bytes$",
    ):
        NativeCode(b"html", "b")
    with pytest.raises(
        TypeError, match=r"^NativeCode\.attributes: tuple object expected; got list$"
    ):
        NativeCode(TagSyntax.HTML, "b", attributes=[])
    with pytest.raises(TypeError, match=r"^Segment\.parts: list object expected; got tuple$"):
        Segment(parts=())


def test_segment_is_mutable_unhashable_and_pickles(code):
    segment = Segment([TextPart("a"), CodePart("c1")], {"c1": code()})
    restored = pickle.loads(pickle.dumps(segment))
    assert restored == segment and restored.parts is not segment.parts
    assert copy.deepcopy(segment) == segment
    with pytest.raises(TypeError):
        hash(segment)
    segment.parts = []
    assert Segment().parts == [] and Segment().codes == {}


def test_report_is_exact_only_without_diagnostics():
    assert ConversionReport().is_exact
    diagnostic = ConversionDiagnostic(
        "c1", TagSyntax.HTML, TagSyntax.TMX_14, ConversionOutcome.EXACT, "kept"
    )
    assert not ConversionReport((diagnostic,)).is_exact


def test_plain_text_uses_equivalent_texts(code):
    segment = Segment(
        [TextPart("Hello "), CodePart("c1"), TextPart("world"), CodePart("c2"), CodePart("gone")],
        {"c1": code("c1"), "c2": code("c2", equivalent_text="!")},
    )
    assert segment.plain_text == "Hello world!"
    assert Segment().plain_text == ""


def _pair(code, ref, kind, pair):
    return code(ref, kind, pair_id=pair)


@pytest.mark.parametrize(
    ("parts", "codes", "message"),
    [
        (["c1", "c1"], ["c1"], "Inline code 'c1' is referenced more than once"),
        (["x"], [], "Inline code reference 'x' is dangling"),
        # Dangling at its first occurrence wins over the repeat, and over unused codes.
        (["x", "x"], ["c1"], "Inline code reference 'x' is dangling"),
        ([], ["c2", "c10"], "Inline codes are not referenced by parts: c10, c2"),
        ([("a", OPEN, "p1"), ("b", OPEN, "p1")], None, "Inline pair 'p1' is incomplete"),
        ([("a", CLOSE, "p2"), ("b", OPEN, "p1")], None, "Inline pair 'p2' is incomplete"),
        (["it's"], [], 'Inline code reference "it\'s" is dangling'),
    ],
)
def test_validate_reports_the_first_broken_rule(code, parts, codes, message):
    if codes is None:
        built = [code(ref, kind, pair_id=pair) for ref, kind, pair in parts]
        segment = Segment([CodePart(c.id) for c in built], {c.id: c for c in built})
    else:
        segment = Segment([CodePart(ref) for ref in parts], {ref: code(ref) for ref in codes})
    before = copy.deepcopy(segment)
    with pytest.raises(TagIntegrityError) as caught:
        segment.validate()
    assert str(caught.value) == message
    assert isinstance(caught.value, ValueError)
    assert segment == before


@pytest.mark.parametrize(
    "kinds",
    [
        [OPEN, CLOSE],
        [InlineCodeKind.ISOLATED_OPEN],
        [InlineCodeKind.STANDALONE] * 2,
        [OPEN, InlineCodeKind.STANDALONE],
    ],
)
def test_validate_accepts_complete_or_unpaired_kinds(code, kinds):
    built = [code(f"c{i}", kind, pair_id="p1") for i, kind in enumerate(kinds)]
    Segment([CodePart(c.id) for c in built], {c.id: c for c in built}).validate()
    Segment().validate()


def test_validate_rejects_foreign_parts_and_codes(code):
    with pytest.raises(
        TypeError,
        match=r"^union\[pavix\.data\.structure\.TextPart, "
        r"pavix\.data\.structure\.CodePart\] object expected; "
        r"got str$",
    ):
        Segment(["text"]).validate()
    with pytest.raises(
        TypeError,
        match=r"^pavix\.types\.content\.InlineCode object expected; "
        r"got dict$",
    ):
        Segment([CodePart("c1")], {"c1": {}}).validate()


@given(st.text())
def test_messages_quote_identifiers_as_the_interpreter_does(ref):
    segment = Segment([CodePart(ref)], {})
    with pytest.raises(TagIntegrityError) as caught:
        segment.validate()
    assert str(caught.value) == f"Inline code reference {ref!r} is dangling"
