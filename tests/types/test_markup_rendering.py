import pytest

from pavix._types.content import (
    InlineCodeKind,
    InlineSemantic,
    Segment,
    TagAttribute,
    TagIntegrityError,
    TagSyntax,
    UnsupportedTagPolicy,
    _escape_text,
    _render_idml,
    _render_tmx,
    _render_xliff_2,
    _render_xliff_12,
    _unsupported,
    _xml_attributes,
    iter_rendered,
    render_segment,
)
from pavix.data.structure import CodePart, TextPart

K = InlineCodeKind
S = TagSyntax
PLACEHOLDER, DROP, ERROR = (
    UnsupportedTagPolicy.PLACEHOLDER,
    UnsupportedTagPolicy.DROP,
    UnsupportedTagPolicy.ERROR,
)


@pytest.fixture
def segment(code):
    """Text to escape, a bold pair read from HTML, an isolated code read from XLIFF 1.2, a
    line break with an equivalent text and a placeholder code with a style attribute."""
    codes = [
        code("c1", K.OPEN, InlineSemantic.STRONG, pair_id="p1", name="b", payload="<b>"),
        code("c2", K.CLOSE, InlineSemantic.STRONG, pair_id="p1", name="b", payload="</b>"),
        code("c3", K.ISOLATED_OPEN, syntax=S.XLIFF_12, name="it", payload="<span class=x>"),
        code("c4", K.STANDALONE, InlineSemantic.LINE_BREAK, name="br", equivalent_text="&"),
        code(
            "c5",
            K.STANDALONE,
            name="placeholder",
            equivalent_text="{0}",
            attributes=[TagAttribute(None, "style", "S1"), TagAttribute(None, "class", "k")],
        ),
    ]
    parts = [
        TextPart("a < b & c "),
        CodePart("c1"),
        TextPart("bold"),
        CodePart("c2"),
        CodePart("c3"),
        CodePart("c4"),
        CodePart("c5"),
    ]
    return Segment(parts, {c.id: c for c in codes})


TMX_TAIL = '<ph id="c4" equiv-text="&amp;"></ph><ph id="c5" equiv-text="{0}"></ph>'
XLIFF_2 = (
    'a &lt; b &amp; c <sc id="c1" rid="p1"/>bold<ec id="c2" rid="p1"/><ph id="c3"/>'
    '<ph id="c4" equiv-text="&amp;"/><ph id="c5" equiv-text="{0}"/>'
)


def _ph(ref):
    return f'&lt;pavix-code id="{ref}"/&gt;'


@pytest.mark.parametrize(
    ("syntax", "native", "policy", "expected"),
    [
        (
            S.HTML,
            S.HTML,
            PLACEHOLDER,
            'a &lt; b &amp; c <b>bold</b><span><br>&lt;pavix-code id="c5"/&gt;',
        ),
        (S.HTML, S.HTML, DROP, "a &lt; b &amp; c <b>bold</b><span><br>"),
        (
            S.TMX_14,
            S.HTML,
            ERROR,
            'a &lt; b &amp; c <bpt id="c1" rid="p1">&lt;b&gt;</bpt>bold'
            '<ept id="c2" rid="p1">&lt;/b&gt;</ept><ph id="c3">&lt;span class=x&gt;</ph>'
            + TMX_TAIL,
        ),
        # A code read from the destination syntax is written as its payload.
        (
            S.XLIFF_12,
            S.HTML,
            ERROR,
            'a &lt; b &amp; c <bpt id="c1" rid="p1">&lt;b&gt;</bpt>bold'
            '<ept id="c2" rid="p1">&lt;/b&gt;</ept><span class=x>' + TMX_TAIL,
        ),
        (S.XLIFF_20, S.HTML, ERROR, XLIFF_2),
        (S.XLIFF_21, S.HTML, ERROR, XLIFF_2),
        (S.NATIVE, S.XLIFF_21, ERROR, XLIFF_2),
        (
            S.IDML,
            S.HTML,
            ERROR,
            "a < b & c <CharacterStyleRange>bold</CharacterStyleRange><CharacterStyleRange>"
            '<CharacterStyleRange/><CharacterStyleRange style="S1"/>',
        ),
        (
            S.DOCX,
            S.HTML,
            PLACEHOLDER,
            "a < b & c " + _ph("c1") + "bold" + _ph("c2") + _ph("c3") + _ph("c4") + _ph("c5"),
        ),
        (S.PPTX, S.HTML, DROP, "a < b & c bold"),
        (S.NATIVE, S.HTML, DROP, "a &lt; b &amp; c <b>bold</b><span><br>"),
    ],
)
def test_segment_renders_into_each_markup(segment, syntax, native, policy, expected):
    assert render_segment(segment, syntax, native_syntax=native, unsupported_tags=policy) == (
        expected
    )
    pieces = list(iter_rendered(segment, syntax, native_syntax=native, unsupported_tags=policy))
    assert len(pieces) == len(segment.parts) and "".join(pieces) == expected


@pytest.mark.parametrize(
    ("syntax", "native", "message"),
    [
        (S.HTML, S.HTML, "Inline code 'c5' ('placeholder') cannot be represented as html"),
        (S.DOCX, S.HTML, "Inline code 'c1' ('b') cannot be represented as docx"),
        (S.NATIVE, S.NATIVE, "Inline code 'c1' ('b') cannot be represented as native"),
    ],
)
def test_error_policy_refuses_codes_the_markup_cannot_express(segment, syntax, native, message):
    with pytest.raises(TagIntegrityError) as caught:
        render_segment(segment, syntax, native_syntax=native)
    assert str(caught.value) == message


def test_iteration_is_lazy_and_stops_at_the_failing_code(segment):
    pieces = iter_rendered(segment, S.DOCX, native_syntax=S.HTML)
    segment.parts.insert(0, TextPart("late "))  # read at the first request, not before
    assert next(pieces) == "late "
    assert next(pieces) == "a < b & c "
    with pytest.raises(TagIntegrityError, match="'c1'"):
        next(pieces)
    assert list(pieces) == []


def test_broken_segment_fails_before_any_piece(segment):
    segment.parts.append(CodePart("gone"))
    pieces = iter_rendered(segment, S.HTML, native_syntax=S.HTML)
    with pytest.raises(TagIntegrityError, match="^Inline code reference 'gone' is dangling$"):
        next(pieces)
    with pytest.raises(TagIntegrityError):
        render_segment(segment, S.TMX_14, native_syntax=S.HTML)


def test_wrong_argument_types_fail_at_the_call(segment):
    with pytest.raises(TypeError, match=r"^pavix\.types\.content\.TagSyntax object expected"):
        iter_rendered(segment, "html", native_syntax=S.HTML)
    with pytest.raises(TypeError, match=r"^pavix\.types\.content\.UnsupportedTagPolicy object"):
        render_segment(segment, S.HTML, native_syntax=S.HTML, unsupported_tags="drop")
    with pytest.raises(TypeError, match=r"^pavix\.types\.content\.Segment object expected"):
        render_segment([], S.HTML, native_syntax=S.HTML)


@pytest.mark.parametrize(
    ("kind", "tmx", "xliff_2", "idml"),
    [
        (
            K.OPEN,
            '<bpt id="q&quot;&#x27;" rid="r&amp;">&lt;x a="1"&gt;</bpt>',
            '<sc id="q&quot;&#x27;" rid="r&amp;"/>',
            '<CharacterStyleRange style="a&quot;b">',
        ),
        (
            K.CLOSE,
            '<ept id="q&quot;&#x27;" rid="r&amp;">&lt;x a="1"&gt;</ept>',
            '<ec id="q&quot;&#x27;" rid="r&amp;"/>',
            "</CharacterStyleRange>",
        ),
        (
            K.STANDALONE,
            '<ph id="q&quot;&#x27;" rid="r&amp;">&lt;x a="1"&gt;</ph>',
            '<ph id="q&quot;&#x27;" rid="r&amp;"/>',
            '<CharacterStyleRange style="a&quot;b"/>',
        ),
        (
            K.ISOLATED_CLOSE,
            '<ph id="q&quot;&#x27;" rid="r&amp;">&lt;x a="1"&gt;</ph>',
            '<ph id="q&quot;&#x27;" rid="r&amp;"/>',
            '<CharacterStyleRange style="a&quot;b">',
        ),
        (
            K.ANNOTATION_OPEN,
            '<ph id="q&quot;&#x27;" rid="r&amp;">&lt;x a="1"&gt;</ph>',
            '<ph id="q&quot;&#x27;" rid="r&amp;"/>',
            '<CharacterStyleRange style="a&quot;b">',
        ),
    ],
)
def test_code_fragments_by_kind(code, kind, tmx, xliff_2, idml):
    c = code(
        "q\"'",
        kind,
        pair_id="r&",
        syntax=S.HTML,
        payload='<x a="1">',
        attributes=[TagAttribute(None, "style", 'a"b'), TagAttribute("ns", "Style", "no")],
    )
    assert _render_tmx(c) == _render_xliff_12(c) == tmx
    assert _render_xliff_2(c) == xliff_2
    assert _render_idml(c) == idml


def test_fragment_details(code):
    assert _xml_attributes(code("c1", equivalent_text="&")) == ' id="c1" equiv-text="&amp;"'
    # An empty payload of the destination syntax gives an empty fragment.
    empty = Segment([CodePart("c1")], {"c1": code(syntax=S.TMX_14, payload="")})
    assert render_segment(empty, S.TMX_14, native_syntax=S.HTML) == ""
    assert render_segment(empty, S.XLIFF_12, native_syntax=S.HTML) == '<ph id="c1"></ph>'
    assert _unsupported(code('"c<'), S.DOCX, PLACEHOLDER) == (
        '&lt;pavix-code id="&quot;c&lt;"/&gt;'
    )
    assert _unsupported(code(), S.DOCX, DROP) == ""


@pytest.mark.parametrize(
    ("syntax", "expected"),
    [
        (S.HTML, "a &lt; b &amp; c \"'&gt;"),
        (S.TMX_14, "a &lt; b &amp; c \"'&gt;"),
        (S.XLIFF_12, "a &lt; b &amp; c \"'&gt;"),
        (S.XLIFF_20, "a &lt; b &amp; c \"'&gt;"),
        (S.XLIFF_21, "a &lt; b &amp; c \"'&gt;"),
        (S.IDML, "a < b & c \"'>"),
        (S.NATIVE, "a < b & c \"'>"),
        (S.DOCX, "a < b & c \"'>"),
        (S.PPTX, "a < b & c \"'>"),
    ],
)
def test_text_escaping(syntax, expected):
    assert _escape_text("a < b & c \"'>", syntax) == expected
