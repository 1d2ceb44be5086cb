import pytest

from pavix._types.content import (
    InlineCodeKind,
    InlineSemantic,
    Segment,
    TagAttribute,
    TagIntegrityError,
    TagSyntax,
    _default_name,
    _inline_code,
    _kind,
    _semantic,
    legacy_parts_match_text,
    segment_from_legacy,
)
from pavix.data.structure import CodePart, TextPart
from pavix.data.tag_types import TieData, TieType

LINK_PARTS = [TextPart("Click "), CodePart("1"), TextPart("here"), CodePart("2")]
LINK_MAP = {
    "1": TieData("1", TieType.A_OPEN, pair_id="p"),
    "2": TieData("2", TieType.A_CLOSE, pair_id="p"),
}
TOKEN = "pavix.placeholder.token"


def test_link_pair_becomes_codes():
    segment = segment_from_legacy("Click here", LINK_PARTS, LINK_MAP, syntax=TagSyntax.TMX_14)
    assert segment.parts == LINK_PARTS and segment.parts is not LINK_PARTS
    first, second = segment.codes["1"], segment.codes["2"]
    assert (first.kind, first.semantic, first.native.name) == (
        InlineCodeKind.OPEN,
        InlineSemantic.LINK,
        "a",
    )
    assert (second.kind, second.semantic, second.native.name) == (
        InlineCodeKind.CLOSE,
        InlineSemantic.LINK,
        "a",
    )
    assert first.pair_id == "p" and first.native.syntax is TagSyntax.TMX_14


@pytest.mark.parametrize(
    ("text", "parts", "expected_parts"),
    [
        ("", [], []),
        ("Hi", [], [TextPart("Hi")]),
        # Parts that do not spell the text are dropped without an error.
        ("Click there", LINK_PARTS, [TextPart("Click there")]),
    ],
)
def test_plain_segment_when_parts_do_not_stand_for_the_text(text, parts, expected_parts):
    segment = segment_from_legacy(text, parts, LINK_MAP, syntax=TagSyntax.HTML)
    assert segment == Segment(expected_parts, {})


@pytest.mark.parametrize(
    ("text", "parts", "tag_map", "matches"),
    [
        (
            "Hello T",
            [TextPart("Hello "), CodePart("1")],
            {"1": TieData("1", TieType.PLACEHOLDER_STANDALONE, {TOKEN: "T"})},
            True,
        ),
        (
            "Hello ",
            [TextPart("Hello "), CodePart("1")],
            {"1": TieData("1", TieType.PLACEHOLDER_STANDALONE, {TOKEN: "T"})},
            False,
        ),
        ("ab", [TextPart("a"), CodePart("1"), TextPart("b")], None, True),
        ("", [], None, True),
        ("x", [], None, False),
        ("a b", [TextPart("a b ")], None, False),
        ("ab", [TextPart("a"), CodePart("missing"), TextPart("b")], {}, True),
    ],
)
def test_parts_match_text(text, parts, tag_map, matches):
    assert legacy_parts_match_text(text, parts, tag_map) is matches


def test_placeholder_token_counts_but_is_not_a_native_attribute():
    entry = TieData("1", TieType.PLACEHOLDER_STANDALONE, {TOKEN: "{P_1}", "equiv-text": "%s"})
    segment = segment_from_legacy(
        "Hi {P_1}", [TextPart("Hi "), CodePart("1")], {"1": entry}, syntax=TagSyntax.HTML
    )
    native = segment.codes["1"].native
    assert native.attributes == (TagAttribute(None, "equiv-text", "%s"),)
    assert native.equivalent_text == "%s" and native.name == "placeholder"


def test_unreferenced_entry_is_an_integrity_error():
    tag_map = dict(LINK_MAP, extra=TieData("extra", TieType.BR))
    message = "^Inline codes are not referenced by parts: extra$"
    with pytest.raises(TagIntegrityError, match=message):
        segment_from_legacy("Click here", LINK_PARTS, tag_map, syntax=TagSyntax.HTML)


@pytest.mark.parametrize(
    ("attributes", "alignment"),
    [({"xid": "", "i": "3"}, "3"), ({"xid": "7", "i": "3"}, "7"), ({"i": ""}, ""), ({}, None)],
)
def test_alignment_identifier(attributes, alignment):
    code = _inline_code(TieData("c", TieType.B_OPEN, attributes), TagSyntax.XLIFF_12)
    assert code.alignment_id == alignment


def test_entry_fields_map_onto_the_code():
    entry = TieData(
        "c9", TieType.CUSTOM_STANDALONE, {"ctype": "x"}, "xmlns:a='u'", 12, 3, None, "", "<x/>"
    )
    code = _inline_code(entry, TagSyntax.HTML)
    assert (code.id, code.text_offset, code.order, code.pair_id) == ("c9", 12, 3, None)
    assert code.native.name == "custom"  # empty original names fall back
    assert code.native.payload == "<x/>" and code.native.namespace is None
    assert code.native.attributes == (TagAttribute(None, "ctype", "x"),)
    big = _inline_code(TieData("c", TieType.BR, position=2**70), TagSyntax.HTML)
    assert big.text_offset == 2**70


@pytest.mark.parametrize(
    ("tie_type", "kind", "semantic", "name"),
    [
        (TieType.WBR, InlineCodeKind.STANDALONE, InlineSemantic.GENERIC, "wbr"),
        (TieType.B_CLOSE, InlineCodeKind.CLOSE, InlineSemantic.STRONG, "b"),
        (TieType.STRONG_OPEN, InlineCodeKind.OPEN, InlineSemantic.STRONG, "strong"),
        (TieType.EM_OPEN, InlineCodeKind.OPEN, InlineSemantic.EMPHASIS, "em"),
        (TieType.I_CLOSE, InlineCodeKind.CLOSE, InlineSemantic.EMPHASIS, "i"),
        (TieType.ABBR_OPEN, InlineCodeKind.OPEN, InlineSemantic.GENERIC, "abbr"),
        (TieType.BDI_OPEN, InlineCodeKind.OPEN, InlineSemantic.GENERIC, "bdi"),
        (TieType.BR, InlineCodeKind.STANDALONE, InlineSemantic.LINE_BREAK, "br"),
        (TieType.IMG, InlineCodeKind.STANDALONE, InlineSemantic.IMAGE, "img"),
        (TieType.VAR_OPEN, InlineCodeKind.OPEN, InlineSemantic.VARIABLE, "var"),
        (
            TieType.PLACEHOLDER_STANDALONE,
            InlineCodeKind.STANDALONE,
            InlineSemantic.GENERIC,
            "placeholder",
        ),
    ],
)
def test_tag_type_tables(tie_type, kind, semantic, name):
    assert _kind(tie_type) is kind
    assert _semantic(tie_type) is semantic
    assert _default_name(tie_type) == name


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: legacy_parts_match_text(None, []), "^str object expected; got None$"),
        (
            lambda: legacy_parts_match_text("a", ["a"]),
            r"^union\[pavix\.data\.structure\.TextPart, pavix\.data\.structure\.CodePart\] "
            r"object expected; got str$",
        ),
        (lambda: legacy_parts_match_text("a", [], []), "^dict or None object expected; got list$"),
        (
            lambda: segment_from_legacy("", [CodePart("1")], {"1": {}}, syntax=TagSyntax.HTML),
            r"^pavix\.data\.tag_types\.TieData object expected; got dict$",
        ),
        (
            lambda: segment_from_legacy("", [], {}, syntax="html"),
            r"^pavix\.types\.content\.TagSyntax object expected; got str$",
        ),
        (
            lambda: segment_from_legacy(
                "",
                [CodePart("1")],
                {"1": TieData("1", TieType.BR, {"k": 1})},
                syntax=TagSyntax.HTML,
            ),
            "^str object expected; got int$",
        ),
        (lambda: _kind("b.open"), r"^pavix\.data\.tag_types\.TieType object expected; got str$"),
    ],
)
def test_wrong_types_are_rejected(call, message):
    with pytest.raises(TypeError, match=message):
        call()


def test_lone_surrogates_survive_conversion():
    entry = TieData("1", TieType.BR, {"equiv-text": "\udfff"})
    segment = segment_from_legacy(
        "a\ud800", [TextPart("a\ud800"), CodePart("1")], {"1": entry}, syntax=TagSyntax.TMX_14
    )
    assert segment.plain_text == "a\ud800\udfff"


def test_classes_and_enumerations_are_found_in_their_module_on_each_call(monkeypatch):
    import pavix._types.content as content
    from pavix.compat import StrEnum

    made = []

    class RecordingSegment:
        def __init__(self, parts, codes):
            made.append((parts, codes))

    replacement_syntax = StrEnum("TagSyntax", [(m.name, m.value) for m in TagSyntax])
    monkeypatch.setattr(content, "Segment", RecordingSegment)
    monkeypatch.setattr(content, "TagSyntax", replacement_syntax)
    result = segment_from_legacy("Hi", [], {}, syntax=replacement_syntax.HTML)
    assert isinstance(result, RecordingSegment) and made == [([TextPart("Hi")], {})]
    # A member of the class the module no longer holds is refused.
    with pytest.raises(TypeError, match="^pavix.types.content.TagSyntax object expected; got"):
        segment_from_legacy("Hi", [], {}, syntax=TagSyntax.HTML)
    monkeypatch.undo()
    assert segment_from_legacy("Hi", [], {}, syntax=TagSyntax.HTML) == Segment([TextPart("Hi")], {})


CODE_TEXTS = [
    (TieType.BR, "br", "<br/>"),
    (TieType.WBR, "wbr", "<wbr>"),
    (TieType.IMG, "img", '<img src="a.png" alt="A"/>'),
    (TieType.B_OPEN, "b", "<b>"),
    (TieType.STRONG_OPEN, "strong", '<strong class="x">'),
    (TieType.I_CLOSE, "i", "</i>"),
    (TieType.ABBR_OPEN, "abbr", '<abbr title="t">'),
    (TieType.BDI_OPEN, "bdi", "<bdi>"),
    (TieType.VAR_CLOSE, "var", "</var>"),
    (TieType.CUSTOM_STANDALONE, "x-widget", "<x-widget k='v'/>"),
]


@pytest.mark.parametrize(
    ("syntax", "other"),
    [(TagSyntax.TMX_14, TagSyntax.XLIFF_12), (TagSyntax.XLIFF_12, TagSyntax.TMX_14)],
)
@pytest.mark.parametrize(("tie_type", "name", "original"), CODE_TEXTS)
def test_interchange_codes_keep_their_original_text(syntax, other, tie_type, name, original):
    """A code read under TMX or XLIFF 1.2 keeps the markup it stood for: written into the
    other syntax, its element holds that markup, as lxml reads it."""
    from lxml import etree

    from pavix.types import render_segment

    tag_map = {"1": TieData("1", tie_type, original_name=name, original_text=original)}
    segment = segment_from_legacy("a", [TextPart("a"), CodePart("1")], tag_map, syntax=syntax)
    assert segment.codes["1"].native.payload == original
    markup = render_segment(segment, other, native_syntax=syntax)
    (code,) = etree.fromstring(f"<seg>{markup}</seg>")
    assert code.text == original


@pytest.mark.parametrize("name", ["g", "mrk", "hi", "sub", "x:foreign"])
def test_a_containers_leading_text_is_no_payload(name):
    tag_map = {
        "1": TieData("1", TieType.CUSTOM_OPEN, pair_id="p", original_name=name, original_text="a"),
        "2": TieData("2", TieType.CUSTOM_CLOSE, pair_id="p", original_name=name),
    }
    parts = [CodePart("1"), TextPart("a"), CodePart("2")]
    segment = segment_from_legacy("a", parts, tag_map, syntax=TagSyntax.XLIFF_12)
    assert segment.codes["1"].native.payload is None
