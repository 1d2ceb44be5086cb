"""The route by which markup read from HTML goes back into HTML output unchanged: a code
whose native syntax is HTML and which carries a payload is written as that payload, verbatim
and unescaped, by every public renderer. Exporters of HTML rely on it."""

import pytest

from pavix._types.content import (
    InlineCodeKind,
    InlineSemantic,
    Segment,
    TagSyntax,
    UnsupportedTagPolicy,
    _render_code,
    iter_rendered,
    render_segment,
    segment_from_legacy,
)
from pavix.data.structure import CodePart, TextPart
from pavix.data.tag_types import TieData, TieType

S = TagSyntax


def strong_pair(code, opening):
    """A segment around `opening` and its closing code, which the HTML rules render."""
    closing = code(
        "c2", InlineCodeKind.CLOSE, InlineSemantic.STRONG, pair_id="p", syntax=S.TMX_14, name="b"
    )
    return Segment(
        [TextPart("a "), CodePart("c1"), TextPart("x"), CodePart("c2")],
        {"c1": opening, "c2": closing},
    )


ROUTES = {
    "render_segment": lambda segment, opening: render_segment(
        segment, S.HTML, native_syntax=S.HTML
    ),
    "iter_rendered": lambda segment, opening: "".join(
        iter_rendered(segment, S.HTML, native_syntax=S.HTML)
    ),
    "render_code": lambda segment, opening: (
        "a " + _render_code(opening, S.HTML, UnsupportedTagPolicy.ERROR) + "x</strong>"
    ),
}


@pytest.mark.parametrize("route", ROUTES)
@pytest.mark.parametrize(
    ("syntax", "payload", "written"),
    [
        # Read from HTML: the payload as it was, spelling, attributes and all.
        (S.HTML, '<b class="x" >', '<b class="x" >'),
        (S.HTML, "<script>alert(1)</script>", "<script>alert(1)</script>"),
        (S.HTML, "", ""),
        # Anything else is rendered by the HTML fragment rules.
        (S.TMX_14, '<b class="x" >', "<strong>"),
        (S.HTML, None, "<strong>"),
    ],
    ids=["html-payload", "html-script", "html-empty", "tmx-payload", "no-payload"],
)
def test_html_payload_is_written_verbatim(code, route, syntax, payload, written):
    opening = code(
        "c1",
        InlineCodeKind.OPEN,
        InlineSemantic.STRONG,
        pair_id="p",
        syntax=syntax,
        name="b",
        payload=payload,
    )
    assert ROUTES[route](strong_pair(code, opening), opening) == f"a {written}x</strong>"


def test_markup_read_from_html_round_trips():
    parts = [TextPart("Say "), CodePart("1"), TextPart("hi"), CodePart("2"), TextPart("!")]
    tag_map = {
        "1": TieData(
            "1", TieType.B_OPEN, pair_id="p", original_name="b", original_text='<b class="x" >'
        ),
        "2": TieData("2", TieType.B_CLOSE, pair_id="p", original_name="b", original_text="</B >"),
    }
    segment = segment_from_legacy("Say hi!", parts, tag_map, syntax=S.HTML)
    assert render_segment(segment, S.HTML, native_syntax=S.HTML) == 'Say <b class="x" >hi</B >!'
