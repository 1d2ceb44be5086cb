"""Hostile callers at the native boundary: subclasses whose hooks change what is being read,
records restored twice, self-referencing and very deep records, classes that lie about
their names. None of them may crash the interpreter or change a frozen record."""

import copy
import pickle
from dataclasses import FrozenInstanceError

import pytest

from pavix._accelerators import classify_status
from pavix._types.content import (
    ConversionReport,
    InlineCode,
    InlineCodeKind,
    InlineSemantic,
    NativeCode,
    Segment,
    TagAttribute,
    TagSyntax,
    UnsupportedTagPolicy,
    _html_attributes,
    _inline_code,
    _render_code,
    legacy_parts_match_text,
    render_segment,
    segment_from_legacy,
)
from pavix.data.structure import CodePart, Data, TextPart
from pavix.data.tag_types import TieData, TieType

TOKEN = "pavix.placeholder.token"


def hostile_ref(parts, tag_map):
    """A code-part reference whose hash empties the caller's part list and tag map."""

    class ClearingRef(str):
        def __hash__(self):
            parts.clear()
            tag_map.clear()
            return str.__hash__(self)

    return ClearingRef("1")


def hostile_inputs():
    parts, tag_map = [], {}
    parts += [TextPart("Hello "), CodePart(hostile_ref(parts, tag_map)), TextPart("!")]
    tag_map["1"] = TieData("1", TieType.PLACEHOLDER_STANDALONE, {TOKEN: "T"})
    return parts, tag_map


def test_parts_emptied_by_a_key_hash_are_read_from_a_private_copy():
    parts, tag_map = hostile_inputs()
    # The entry went away while it was being looked up: the token is no longer there.
    assert legacy_parts_match_text("Hello T!", parts, tag_map) is False
    parts, tag_map = hostile_inputs()
    assert legacy_parts_match_text("Hello !", parts, tag_map) is True


def test_segment_from_parts_emptied_by_a_key_hash():
    parts, tag_map = hostile_inputs()
    segment = segment_from_legacy("Hello T!", parts, tag_map, syntax=TagSyntax.HTML)
    assert segment == Segment([TextPart("Hello T!")], {})


def native(name="b", attributes=()):
    return NativeCode(TagSyntax.HTML, name, None, attributes)


FROZEN_RECORDS = [
    pytest.param(TagAttribute(None, "href", "x"), {"name": "src"}, id="TagAttribute"),
    pytest.param(native(), {"name": "i"}, id="NativeCode"),
    pytest.param(
        InlineCode(
            "c1", InlineCodeKind.STANDALONE, InlineSemantic.GENERIC, None, None, 0, 0, native()
        ),
        {"id": "c2"},
        id="InlineCode",
    ),
    pytest.param(ConversionReport(), {"diagnostics": ("x",)}, id="ConversionReport"),
]


@pytest.mark.parametrize(("record", "state"), FROZEN_RECORDS)
def test_frozen_records_refuse_a_second_state(record, state):
    before = copy.copy(record)
    field = next(iter(state))
    with pytest.raises(FrozenInstanceError, match=f"cannot assign to field '{field}'"):
        record.__setstate__(state)
    assert record == before
    # Unpickling and copying restore the state of a fresh object, once.
    assert pickle.loads(pickle.dumps(record)) == record
    assert copy.deepcopy(record) == record


def test_fresh_frozen_record_takes_its_state_once():
    record = TagAttribute.__new__(TagAttribute)
    record.__setstate__({"namespace": None, "name": "a", "value": "b"})
    assert record == TagAttribute(None, "a", "b")
    with pytest.raises(FrozenInstanceError):
        record.__setstate__({"value": "c"})


def test_mutable_records_still_take_a_new_state():
    segment = Segment()
    segment.__setstate__({"parts": [TextPart("a")]})
    assert segment.parts == [TextPart("a")]


def self_referencing_code():
    # The only way to a cycle through frozen records: a blank object's one restoration.
    blank = NativeCode.__new__(NativeCode)
    outer = native("i", (blank,))
    blank.__setstate__({"syntax": TagSyntax.HTML, "name": "b", "attributes": (outer,)})
    return blank


def deep_code(depth=50_000):
    code = native()
    for _ in range(depth):
        code = native("b", (code,))
    return code


@pytest.mark.parametrize("build", [self_referencing_code, deep_code])
@pytest.mark.parametrize("operation", ["hash", "repr", "=="])
def test_recursive_operations_stop_at_the_recursion_limit(build, operation):
    record, twin = build(), build()
    run = {
        "hash": lambda: hash(record),
        "repr": lambda: repr(record),
        "==": lambda: record == twin,
    }[operation]
    try:
        result = run()
    except RecursionError:
        return
    # repr shows a cycle as "(...)" instead.
    assert operation == "repr" and build is self_referencing_code and "NativeCode(...)" in result


class NameLies(type):
    """A metaclass whose classes report `shown_name` as their __qualname__."""

    def __getattribute__(cls, name):
        if name == "__qualname__":
            return type.__getattribute__(cls, "shown_name")
        return super().__getattribute__(name)


@pytest.mark.parametrize(
    "shown_name",
    [[1, 2], bytearray(b"\xff" * 64), 7, type("StrSubclass", (str,), {})("Lie")],
    ids=["list", "bytearray", "int", "str-subclass"],
)
@pytest.mark.parametrize(
    ("call", "expected"),
    [
        (classify_status, "str"),
        (Data, "Data.source: str"),
        (lambda v: Segment(v), "Segment.parts: list"),
    ],
    ids=["classify_status", "Data", "Segment"],
)
def test_type_errors_name_classes_that_lie_about_their_name(shown_name, call, expected):
    value = NameLies("Liar", (), {"shown_name": shown_name})()
    with pytest.raises(TypeError) as raised:
        call(value)
    # The interpreter's own record of the class name stands in for a name that is no str.
    assert str(raised.value) == f"{expected} object expected; got {__name__}.Liar"


def blank(cls):
    """A record made by __new__ alone, as a pickle naming only our classes can leave it."""
    return cls.__new__(cls)


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (
            lambda: render_segment(
                Segment([CodePart("c1")], {"c1": blank(InlineCode)}),
                TagSyntax.HTML,
                native_syntax=TagSyntax.HTML,
            ),
            "InlineCode record has no value for field 'id'",
        ),
        (
            lambda: _render_code(
                InlineCode(
                    "c1",
                    InlineCodeKind.STANDALONE,
                    InlineSemantic.GENERIC,
                    None,
                    None,
                    0,
                    0,
                    blank(NativeCode),
                ),
                TagSyntax.TMX_14,
                UnsupportedTagPolicy.ERROR,
            ),
            "NativeCode record has no value for field 'syntax'",
        ),
        (
            lambda: _html_attributes((blank(TagAttribute),)),
            "TagAttribute record has no value for field 'namespace'",
        ),
        (
            lambda: segment_from_legacy("x", [blank(TextPart)], {}, syntax=TagSyntax.HTML),
            "TextPart record has no value for field 'value'",
        ),
        (
            lambda: _inline_code(blank(TieData), TagSyntax.HTML),
            "TieData record has no value for field 'type'",
        ),
    ],
    ids=["segment-code", "native-code", "attribute", "legacy-part", "tie-data"],
)
def test_unset_fields_are_refused_with_a_type_error(call, message):
    with pytest.raises(TypeError, match=f"^{message}$"):
        call()
