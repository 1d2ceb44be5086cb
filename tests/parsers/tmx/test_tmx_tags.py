"""Inline codes of a segment: plain text, the tag map and the parts."""

import pytest
from lxml import etree

from pavix.data.structure import CodePart, TextPart
from pavix.data.tag_types import TieType
from pavix.parsers.tmx.tags import TmxTagParser
from pavix.parsers.tmx.xml_utils import qualified_name, xml_namespace_data

OPEN, CLOSE, ALONE = TieType.CUSTOM_OPEN, TieType.CUSTOM_CLOSE, TieType.CUSTOM_STANDALONE


def seg(inner, namespaces=""):
    return etree.fromstring(f"<seg{namespaces}>{inner}</seg>")


def codes(tag_map):
    """(name, type, position, order, pair id, original text) of each code, by id order."""
    assert list(tag_map) == [f"c{n}" for n in range(len(tag_map))]
    return [
        (t.original_name, t.type, t.position, t.order, t.pair_id, t.original_text)
        for t in tag_map.values()
    ]


def test_worked_example():
    text, tag_map, parts = TmxTagParser().parse_fast(
        seg('Click <bpt i="1">[b]</bpt>here<ept i="1">[/b]</ept> or <hi>see <ph>{0}</ph></hi>.')
    )
    assert text == "Click here or see ."
    assert codes(tag_map) == [
        ("bpt", OPEN, 6, 0, "p0", "[b]"),
        ("ept", CLOSE, 10, 1, "p0", "[/b]"),
        ("hi", OPEN, 14, 2, "p1", None),
        ("ph", ALONE, 18, 3, None, "{0}"),
        ("hi", CLOSE, 18, 4, "p1", None),
    ]
    assert parts == [
        TextPart("Click "), CodePart("c0"), TextPart("here"), CodePart("c1"),
        TextPart(" or "), CodePart("c2"), TextPart("see "), CodePart("c3"), CodePart("c4"),
        TextPart("."),
    ]  # fmt: skip


@pytest.mark.parametrize(
    ("inner", "text", "expected"),
    [
        ("", "", None),
        ("just text", "just text", None),
        ("<ph>{0}</ph>", "", [("ph", ALONE, 0, 0, None, "{0}")]),
        ('<it pos="BeGiN">a</it>', "", [("it", OPEN, 0, 0, None, "a")]),
        ('<it pos="END" i="3"/>', "", [("it", CLOSE, 0, 0, "p0", None)]),
        ('<it pos="middle"/>', "", [("it", ALONE, 0, 0, None, None)]),
        ("<g>inner</g>x", "x", [("g", ALONE, 0, 0, None, "inner")]),
        ("<ut>u</ut><x/>", "", [("ut", ALONE, 0, 0, None, "u"), ("x", ALONE, 0, 1, None, None)]),
        ("<sub>s</sub>", "s", [("sub", OPEN, 0, 0, "p0", None), ("sub", CLOSE, 1, 1, "p0", None)]),
        (
            "<hi>a<hi>b</hi></hi>",
            "ab",
            [("hi", OPEN, 0, 0, "p0", None), ("hi", OPEN, 1, 1, "p1", None),
             ("hi", CLOSE, 2, 2, "p1", None), ("hi", CLOSE, 2, 3, "p0", None)],
        ),
        (
            '<bpt i="1"/><bpt i="2"/><ept i="1"/><ept i="2"/>',
            "",
            [("bpt", OPEN, 0, 0, "p0", None), ("bpt", OPEN, 0, 1, "p1", None),
             ("ept", CLOSE, 0, 2, "p0", None), ("ept", CLOSE, 0, 3, "p1", None)],
        ),
        (
            '<bpt i="1"/><hi/><bpt i="2"/>',
            "",
            [("bpt", OPEN, 0, 0, "p0", None), ("hi", OPEN, 0, 1, "p1", None),
             ("hi", CLOSE, 0, 2, "p1", None), ("bpt", OPEN, 0, 3, "p2", None)],
        ),
        ('<bpt i="" id="7"/><ph id=""/>', "", [("bpt", OPEN, 0, 0, "p0", None),
                                               ("ph", ALONE, 0, 1, "p1", None)]),
        ('<ph x="1"/><ph x="1"/>', "", [("ph", ALONE, 0, 0, None, None),
                                         ("ph", ALONE, 0, 1, None, None)]),
        ("\U0001f600<ph/>", "\U0001f600", [("ph", ALONE, 1, 0, None, None)]),
        # The code keeps every character inside it, nested elements' text included.
        ('<bpt i="1">&lt;a title="<sub>t</sub>"&gt;</bpt>', "",
         [("bpt", OPEN, 0, 0, "p0", '<a title="t">')]),
        ("a<!-- c -->b<?pi x?>c<ph/>", "abc", [("ph", ALONE, 3, 0, None, None)]),
    ],
)  # fmt: skip
def test_inline_codes(inner, text, expected):
    parsed_text, tag_map, parts = TmxTagParser().parse_fast(seg(inner))
    assert parsed_text == text
    if expected is None:
        assert tag_map is None and parts is None
    else:
        assert codes(tag_map) == expected
        assert "".join(p.value for p in parts if isinstance(p, TextPart)) == text
        assert [p.ref for p in parts if isinstance(p, CodePart)] == list(tag_map)


def test_parse_always_builds_the_structure():
    assert TmxTagParser().parse(seg("plain")) == ("plain", {}, [TextPart("plain")])
    assert TmxTagParser().parse(seg("")) == ("", {}, [])


def test_attributes_names_and_namespaces_match_lxml():
    element = seg(
        '<ph xml:lang="de" a="1&amp;2"/><q:bpt i="1" q:k="v"/><ph r:k="w"/>',
        ' xmlns:q="urn:q" xmlns:r="urn:r" xmlns:z="urn:z"',
    )
    _, tag_map, _ = TmxTagParser().parse(element)
    for tie, child in zip(tag_map.values(), element, strict=True):
        assert tie.attributes == dict(child.attrib)
        assert tie.original_name == qualified_name(child)
        assert tie.attribute_data == xml_namespace_data(child)
    assert tag_map["c1"].attribute_data == "pavix:xml-namespaces\nq=urn:q"


def test_numbering_restarts_for_every_segment():
    parser = TmxTagParser()
    first = parser.parse(seg('<hi/><bpt i="9"/>'))[1]
    second = parser.parse(seg('<bpt i="9"/>'))[1]
    assert (first["c2"].pair_id, second["c0"].pair_id) == ("p1", "p0")
