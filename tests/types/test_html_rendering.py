import pytest

from pavix._types.content import (
    InlineCodeKind,
    InlineSemantic,
    TagAttribute,
    TagIntegrityError,
    TagSyntax,
    UnsupportedTagPolicy,
    _html_attributes,
    _render_html,
    _safe_html_name,
    _unsafe_url,
)

K, M, S = InlineCodeKind, InlineSemantic, TagSyntax
ERROR, PLACEHOLDER, DROP = (
    UnsupportedTagPolicy.ERROR,
    UnsupportedTagPolicy.PLACEHOLDER,
    UnsupportedTagPolicy.DROP,
)


def _attrs(**pairs):
    return [TagAttribute(None, name, value) for name, value in pairs.items()]


@pytest.mark.parametrize(
    ("kind", "semantic", "options", "expected"),
    [
        (K.OPEN, M.STRONG, {}, "<strong>"),
        (K.CLOSE, M.STRONG, {}, "</strong>"),
        (K.STANDALONE, M.LINE_BREAK, {}, "<br>"),
        (K.OPEN, M.EMPHASIS, {}, "<em>"),
        (K.STANDALONE, M.IMAGE, {}, "<img>"),
        (K.OPEN, M.VARIABLE, {}, "<var>"),
        (
            K.OPEN,
            M.LINK,
            {"attributes": _attrs(href="#top", onclick="x()", **{"class": "ref"})},
            '<a href="#top" class="ref">',
        ),
        # Attributes come only from an HTML source.
        (K.OPEN, M.LINK, {"syntax": S.TMX_14, "attributes": _attrs(href="#top")}, "<a>"),
        (K.CLOSE, M.GENERIC, {"syntax": S.TMX_14, "name": "ept", "payload": "</b>"}, "</b>"),
        (
            K.OPEN,
            M.GENERIC,
            {"syntax": S.TMX_14, "name": "bpt", "payload": "  <span class=x>  "},
            "<span>",
        ),
        (
            K.OPEN,
            M.GENERIC,
            {"syntax": S.TMX_14, "name": "BPT", "payload": "\n<SPAN\nid=1>\u3000"},
            "<span>",
        ),
        (K.OPEN, M.GENERIC, {"name": "SPAN"}, "<span>"),
        # Only the interchange elements look at their payload.
        (K.OPEN, M.GENERIC, {"syntax": S.TMX_14, "name": "span", "payload": "<script>"}, "<span>"),
        (K.STANDALONE, M.GENERIC, {"name": "wbr"}, "<wbr>"),
        (K.ISOLATED_OPEN, M.ANNOTATION, {"name": "mark"}, "<mark>"),
        (K.OPEN, M.GENERIC, {"name": "\u212abd"}, "<kbd>"),  # Kelvin sign lower-cases to k
    ],
)
def test_html_elements(code, kind, semantic, options, expected):
    assert _render_html(code("c1", kind, semantic, **options), ERROR) == expected


@pytest.mark.parametrize(
    "options",
    [
        {"name": "script"},
        {"name": "div"},
        {"name": "a"},  # links come only from the semantic class
        {"name": "strong"},
        {"syntax": S.TMX_14, "name": "bpt", "payload": "<b><i>"},
        {"syntax": S.TMX_14, "name": "ph", "payload": "<script>"},
        {"syntax": S.TMX_14, "name": "x", "payload": "<a href='#'>"},
        {"name": "span onclick=alert(1)"},
    ],
)
def test_codes_without_a_safe_element_are_unsupported(code, options):
    c = code("c1", K.OPEN, M.GENERIC, **options)
    assert _safe_html_name(c) == ""
    assert _render_html(c, PLACEHOLDER) == '&lt;pavix-code id="c1"/&gt;'
    assert _render_html(c, DROP) == ""
    with pytest.raises(
        TagIntegrityError,
        match=r"^Inline code 'c1' \(.*\) cannot be represented "
        r"as html$",
    ):
        _render_html(c, ERROR)


@pytest.mark.parametrize(
    ("attributes", "expected"),
    [
        (_attrs(ONCLICK="a", one="b", Style="c", STYLE="d", **{"xmlns:x": "e", "xmlns": "f"}), ""),
        (_attrs(Title='say "hi" & <bye>'), ' title="say &quot;hi&quot; &amp; &lt;bye&gt;"'),
        (_attrs(title="it's"), ' title="it&#x27;s"'),
        ([TagAttribute("urn:x", "Lang", "EN")], ' lang="EN"'),
        (
            _attrs(href="data:image/png;base64,AA", src="https://x/y.png"),
            ' href="data:image/png;base64,AA" src="https://x/y.png"',
        ),
        (_attrs(href=" JavaScript:alert(1)", src="java script:x"), ""),
        (
            _attrs(**{"data-id": "7", "aria-label": "l", "xml:lang": "de"}),
            ' data-id="7" aria-label="l" xml:lang="de"',
        ),
        # Names that would start another attribute or end the tag are left out.
        (_attrs(**{"x onclick": "1", 'a"b': "2", "a=b": "3", "a/b": "4", "a>b": "5", "": "6"}), ""),
    ],
)
def test_attribute_filtering(attributes, expected):
    assert _html_attributes(attributes) == expected


@pytest.mark.parametrize(
    ("value", "unsafe"),
    [
        ("javascript:alert(1)", True),
        (" JavaScript:alert(1)", True),
        ("java script:x", True),
        ("DATA:text/html;base64,AA", True),
        ("vbscript:msgbox(1)", True),
        ("\x01javascript:alert(1)", True),
        ("\x00\x1f java\tscr\nipt:x", True),
        ("\x7fjavascript:x", True),
        ("\x9fjava\x85script:x", True),
        ("\u00a0\u3000javascript:x", True),
        ("javascript:\u00e9", True),
        ("data:image/png;base64,AA", False),
        ("https://example.com/javascript:", False),
        ("#javascript:", False),
        ("j\u00e4vascript:x", False),
        ("", False),
    ],
)
def test_unsafe_url(value, unsafe):
    assert _unsafe_url(value) is unsafe
