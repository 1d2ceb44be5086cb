"""Blocks with inline children: text runs and inline codes, numbered per unit."""

import pytest
from page_reading import read_page

from pavix.data.structure import CodePart, TextPart


def only_unit(body):
    pairs, _ = read_page(f'<html><head><meta charset="utf-8"></head><body>{body}</body></html>')
    assert len(pairs) == 1, pairs
    return pairs[0]


def parts_of(data):
    return [
        ("code", part.ref) if isinstance(part, CodePart) else ("text", part.value)
        for part in data.tags.source_parts
    ]


def test_link_bold_and_break():
    unit_id, data = only_unit("<p>Click <a href=/x>here <b>now</b></a>!<br>Done</p>")
    assert unit_id == "html:p:0"
    assert data.source == "Click here now!Done"
    assert parts_of(data) == [
        ("text", "Click "),
        ("code", "t0"),
        ("text", "here "),
        ("code", "t1"),
        ("text", "now"),
        ("code", "t2"),
        ("code", "t3"),
        ("text", "!"),
        ("code", "t4"),
        ("text", "Done"),
    ]
    codes = data.tags.source_tag_map
    assert list(codes) == ["t0", "t1", "t2", "t3", "t4"]
    rows = [
        (c.type.value, c.attributes, c.pair_id, c.original_name, c.position, c.order)
        for c in codes.values()
    ]
    assert rows == [
        ("a.open", {"href": "/x"}, "pair0", "a", 0, 0),
        ("b.open", {}, "pair1", "b", 1, 1),
        ("b.close", {}, "pair1", "b", 2, 2),
        ("a.close", {}, "pair0", "a", 3, 3),
        ("br.standalone", {}, None, "br", 4, 4),
    ]
    assert all(c.attribute_data == "" and c.original_text is None for c in codes.values())
    assert data.tags.target_tag_map == {} and data.tags.target_parts == []


@pytest.mark.parametrize(
    ("body", "source", "parts"),
    [
        # The leading code stays; only the last text is right-trimmed.
        (
            "<p><b>Bold</b> text </p>",
            "Bold text",
            [("code", "t0"), ("text", "Bold"), ("code", "t1"), ("text", " text")],
        ),
        # Blank first and last runs go; the inner run keeps its blanks.
        ("<p>  <b> x </b>  </p>", " x ", [("code", "t0"), ("text", " x "), ("code", "t1")]),
        # A break adds a code, no text.
        (
            "<p>Line one<br>Line two</p>",
            "Line oneLine two",
            [("text", "Line one"), ("code", "t0"), ("text", "Line two")],
        ),
        # A leading no-break space is white space.
        ("<p>\u00a0<i>x</i></p>", "x", [("code", "t0"), ("text", "x"), ("code", "t1")]),
        # Text after a comment inside the block is kept.
        ("<p>a <b>b</b><!-- c --> d</p>", "a b d", None),
    ],
)
def test_trimming_and_runs(body, source, parts):
    _, data = only_unit(body)
    assert data.source == source
    if parts is not None:
        assert parts_of(data) == parts
    # Invariant: the source is the text runs joined.
    assert "".join(p.value for p in data.tags.source_parts if isinstance(p, TextPart)) == source


@pytest.mark.parametrize("body", ["<p><img src=a.png></p>", "<p><br></p>", "<p> <b> </b> </p>"])
def test_inline_children_without_text_give_no_unit(body):
    pairs, _ = read_page(f"<html><body>{body}<p>next</p></body></html>")
    assert [(i, d.source) for i, d in pairs] == [("html:p:0", "next")]


def test_codes_keep_every_attribute_and_lower_case_names():
    _, data = only_unit('<p>a <SPAN Class="k" onclick="x()" style="s">b</SPAN></p>')
    opening = data.tags.source_tag_map["t0"]
    assert opening.type.value == "span.open" and opening.original_name == "span"
    assert opening.attributes == {"class": "k", "onclick": "x()", "style": "s"}


@pytest.mark.parametrize(
    ("markup", "attributes"),
    [
        # HTML 4's boolean attributes written bare stand for themselves, as in the DOM's
        # reflection of them; any other bare attribute is empty.
        ("<a nohref>b</a>", {"nohref": "nohref"}),
        ("<a hidden>b</a>", {"hidden": ""}),
        ('<a hidden title="">b</a>', {"hidden": "", "title": ""}),
        ("<img ismap src=x>", {"ismap": "ismap", "src": "x"}),
    ],
)
def test_bare_attributes_of_codes(markup, attributes):
    _, data = only_unit(f"<p>a {markup}</p>")
    assert data.tags.source_tag_map["t0"].attributes == attributes


@pytest.mark.parametrize(
    ("tag", "kinds"),
    [
        ("em", ["em.open", "em.close"]),
        ("kbd", ["kbd.open", "kbd.close"]),
        ("wbr", ["wbr.standalone"]),
        ("img", ["img.standalone"]),
        ("q", ["q.open", "q.close"]),
    ],
)
def test_code_kinds(tag, kinds):
    markup = f"<{tag}>" if len(kinds) == 1 else f"<{tag}>x</{tag}>"
    _, data = only_unit(f"<p>a {markup} b</p>")
    assert [c.type.value for c in data.tags.source_tag_map.values()] == kinds


def test_each_block_numbers_its_codes_afresh():
    pairs, _ = read_page("<p>a <b>b</b></p><p>c <i>d</i></p>")
    for _, data in pairs:
        assert list(data.tags.source_tag_map) == ["t0", "t1"]
        assert {c.pair_id for c in data.tags.source_tag_map.values()} == {"pair0"}


def test_elements_that_are_not_inline_are_codes_where_they_stand():
    # The div and its text go when it ends; a code stands where it was, so its tail keeps its
    # side of it.
    _, data = only_unit("<li>Intro <div>Inner</div> after <em>x</em></li>")
    assert data.source == "Intro  after x"
    assert parts_of(data)[:3] == [("text", "Intro "), ("code", "t0"), ("text", " after ")]
    nested = data.tags.source_tag_map["t0"]
    assert (nested.type.value, nested.original_name, nested.original_text) == (
        "custom.standalone",
        "div",
        "",
    )


@pytest.mark.parametrize(
    "body",
    [
        "<p>Edit <tt>/etc/passwd</tt> as root.</p>",
        '<p>A <font color="red">red <big>big</big></font> word</p>',
        "<p><del>old</del><ins>new</ins> and <strike>gone</strike> <acronym>WWW</acronym></p>",
        '<p>On <time datetime="2026-01-01">New Year</time> <ruby>漢<rt>kan</rt></ruby> '
        "<bdi>\u05e9\u05dc\u05d5\u05dd</bdi> <nobr>no break</nobr></p>",
    ],
)
def test_other_phrasing_elements_are_codes_around_their_text(body):
    import html5lib

    _, data = only_unit(body)
    # html5lib's text of the paragraph: nothing of it is lost.
    tree = html5lib.parse(body, treebuilder="etree", namespaceHTMLElements=False)
    [paragraph] = tree.iter("p")
    assert data.source == "".join(paragraph.itertext()).strip()
    names = [
        paragraph_child.tag for paragraph_child in paragraph.iter() if paragraph_child.tag != "p"
    ]
    codes = list(data.tags.source_tag_map.values())
    assert [code.original_name for code in codes if code.type.value.endswith(".open")] == names
    assert all(
        code.type.value.startswith(f"{code.original_name}.")
        or code.type.value.startswith("custom.")
        for code in codes
    )
