"""Hostile inline codes rendered to HTML and parsed back by a real HTML5 parser."""

import html5lib
import pytest

from pavix.data.structure import CodePart, TextPart
from pavix.data.tag_types import TieData, TieType
from pavix.types.content import (
    InlineCodeKind,
    InlineSemantic,
    Segment,
    TagAttribute,
    TagSyntax,
    UnsupportedTagPolicy,
    render_segment,
    segment_from_legacy,
)

K, M = InlineCodeKind, InlineSemantic
HOSTILE_URLS = [
    "javascript:alert(1)",
    "JaVaScRiPt:alert(1)",
    "\x01javascript:alert(1)",
    "\x00\x08 javascript:alert(1)",
    "java\tscript:alert(1)",
    "java\nscript:alert(1)",
    "\x7f\x9fjavascript:alert(1)",
    "\u00a0javascript:alert(1)",
    "jav&#x09;ascript:alert(1)",
    "VBScript:msgbox(1)",
    "data:text/html,<script>alert(1)</script>",
    "DATA:TEXT/HTML;base64,PHNjcmlwdD4=",
    "\x0edata:text/html,x",
]
HOSTILE_ATTRIBUTES = [
    ("onclick", "alert(1)"),
    ("ONMOUSEOVER", "alert(1)"),
    ("OnFocus", "alert(1)"),
    ("style", "background:url(javascript:alert(1))"),
    ("title", '" onmouseover="alert(1)'),
    ("title", "' onmouseover='alert(1)"),
    ("class", '"><script>alert(1)</script>'),
    ("x onclick", "alert(1)"),
    ('x"onclick', "alert(1)"),
    ("x/onclick", "alert(1)"),
    ('a="" onclick', "alert(1)"),
    (" onload", "alert(1)"),
    ("xmlns:xlink", "http://www.w3.org/1999/xlink"),
]
HOSTILE_NAMES = [
    "script",
    "SCRIPT",
    "iframe",
    "style",
    "svg",
    "math",
    "object",
    "embed",
    "img src=x onerror=alert(1)",
    "span onclick=alert(1)",
    "<script>",
    "base",
]
HOSTILE_PAYLOADS = [
    "<script>alert(1)</script>",
    "<img src=x onerror=alert(1)>",
    "<iframe srcdoc='x'>",
    "<svg onload=alert(1)>",
    "<a href='javascript:x'>",
]


def _hostile_codes(code):
    codes = []
    for i, url in enumerate(HOSTILE_URLS):
        codes.append(
            code(
                f"u{i}",
                K.OPEN,
                M.LINK,
                attributes=[TagAttribute(None, "href", url), TagAttribute(None, "HREF", url)],
            )
        )
        codes.append(
            code(
                f"s{i}",
                K.STANDALONE,
                M.IMAGE,
                name="img",
                attributes=[TagAttribute(None, "SRC", url)],
            )
        )
    for i, (name, value) in enumerate(HOSTILE_ATTRIBUTES):
        codes.append(
            code(
                f"a{i}",
                K.OPEN,
                M.GENERIC,
                name="span",
                attributes=[TagAttribute(None, name, value)],
            )
        )
    for i, name in enumerate(HOSTILE_NAMES):
        codes.append(code(f"n{i}", K.OPEN, M.GENERIC, name=name))
    for i, payload in enumerate(HOSTILE_PAYLOADS):
        for name in ("bpt", "ph", "x"):
            codes.append(
                code(
                    f"p{i}{name}",
                    K.OPEN,
                    M.GENERIC,
                    syntax=TagSyntax.TMX_14,
                    name=name,
                    payload=payload,
                )
            )
    codes.append(code('"><script>alert(1)</script>', K.OPEN, M.GENERIC, name="script"))
    return codes


def _segment(codes):
    parts = []
    for c in codes:
        parts += [TextPart("<script>alert(1)</script>"), CodePart(c.id)]
    return Segment(parts, {c.id: c for c in codes})


def _browser_scheme(value):
    # What a browser reads as the scheme: leading C0 controls and spaces stripped, tabs and
    # line breaks removed anywhere, letters folded.
    value = value.lstrip("".join(chr(c) for c in range(0x21)))
    return value.replace("\t", "").replace("\n", "").replace("\r", "").lower()


def _assert_harmless(markup):
    tree = html5lib.parseFragment(markup, namespaceHTMLElements=False)
    elements = list(tree.iter())[1:]  # the fragment root comes first
    tags = {element.tag for element in elements}
    assert tags <= {"a", "img", "span", "b", "i"}, tags
    for element in elements:
        for name, value in element.attrib.items():
            assert not name.lower().startswith("on"), (name, value)
            assert name.lower() != "style"
            if name.lower() in ("href", "src"):
                scheme = _browser_scheme(value)
                for bad in ("javascript:", "vbscript:", "data:text/html"):
                    assert not scheme.startswith(bad), value
    return elements


@pytest.mark.parametrize("policy", [UnsupportedTagPolicy.PLACEHOLDER, UnsupportedTagPolicy.DROP])
def test_hostile_codes_leave_no_script_handler_or_unsafe_url(code, policy):
    markup = render_segment(
        _segment(_hostile_codes(code)),
        TagSyntax.HTML,
        native_syntax=TagSyntax.HTML,
        unsupported_tags=policy,
    )
    elements = _assert_harmless(markup)
    # The safe parts survive: every link and image element is written, and one span per
    # hostile attribute.
    assert sum(element.tag == "a" for element in elements) == len(HOSTILE_URLS)
    assert sum(element.tag == "img" for element in elements) == len(HOSTILE_URLS)
    spans = [element for element in elements if element.tag == "span"]
    assert len(spans) >= len(HOSTILE_ATTRIBUTES)
    assert any(element.attrib.get("title") == '" onmouseover="alert(1)' for element in spans)


def test_hostile_tag_map_from_an_html_source():
    tag_map = {
        "1": TieData(
            "1",
            TieType.A_OPEN,
            {"href": "\x01javascript:alert(1)", "onclick": "alert(1)", "title": "ok"},
            pair_id="p",
        ),
        "2": TieData("2", TieType.A_CLOSE, pair_id="p"),
        "3": TieData(
            "3", TieType.CUSTOM_STANDALONE, {"onerror": "alert(1)"}, original_name="script"
        ),
    }
    parts = [CodePart("1"), TextPart("x"), CodePart("2"), CodePart("3")]
    segment = segment_from_legacy("x", parts, tag_map, syntax=TagSyntax.HTML)
    markup = render_segment(
        segment,
        TagSyntax.HTML,
        native_syntax=TagSyntax.NATIVE,
        unsupported_tags=UnsupportedTagPolicy.PLACEHOLDER,
    )
    assert markup == '<a title="ok">x</a>&lt;pavix-code id="3"/&gt;'
    _assert_harmless(markup)
