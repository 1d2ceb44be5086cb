import io
import types

import pytest
from lxml import etree

from pavix._formats.tmx.xml_utils import _element_prefix
from pavix.parsers.tmx.xml_utils import (
    clear_element,
    element_children,
    find_child,
    is_tag,
    iterparse_safe,
    local_name,
    qualified_name,
    xml_namespace_data,
)

MARKER = "pavix:xml-namespaces\n"
TMX_NS = "http://www.lisa.org/tmx14"


@pytest.mark.parametrize(
    ("tag", "name"),
    [
        ("{http://a}tu", "tu"),
        ("{urn:x}tu", "tu"),
        ("tu", "tu"),
        ("{http://a}odd}tu", "tu"),
        ("{no-close", "{no-close"),
        ("", ""),
        (etree.Comment, ""),
        (None, ""),
    ],
)
def test_local_name(tag, name):
    assert local_name(tag) == name


def test_local_name_of_nodes_that_are_no_elements():
    root = etree.fromstring(b"<r><!--c--><?pi x?>&#65;</r>")
    assert [local_name(node.tag) for node in root] == ["", ""]


@pytest.mark.parametrize(
    ("tag", "expected"),
    [
        ("tu", True),
        ("{http://a}tu", True),
        ("{}tu", True),
        ("{http://a}xtu", False),
        ("x:tu", False),
        ("tuv", False),
        ("{http://a}tu}", False),
    ],
)
def test_is_tag_ignores_the_namespace_only(tag, expected):
    # Only the tag is read: tags the library would refuse to build are checked as well.
    assert is_tag(types.SimpleNamespace(tag=tag), "tu") is expected


def test_is_tag_refuses_non_elements_and_non_text_names():
    root = etree.fromstring(b"<r><!--c--></r>")
    with pytest.raises(TypeError, match="str object expected"):
        is_tag(root[0], "tu")
    with pytest.raises(TypeError, match="str object expected; got bytes"):
        is_tag(root, b"r")


def test_qualified_name_and_prefix():
    root = etree.fromstring(b'<t:tmx xmlns:t="http://t" xmlns="http://d"><body/><!--c--></t:tmx>')
    assert qualified_name(root) == "t:tmx" and _element_prefix(root) == "t"
    assert qualified_name(root[0]) == "body" and _element_prefix(root[0]) == ""
    assert qualified_name(root[1]) == "" and _element_prefix(root[1]) == ""


@pytest.mark.parametrize(
    ("document", "expected"),
    [
        # Default namespace, no namespaced attribute: nothing to remember.
        (b'<ph xmlns="http://d" x="1"/>', ""),
        # A prefixed element with an attribute in a namespace bound to a second prefix.
        (
            b'<a:ph xmlns:a="http://a" xmlns:b="http://b" b:k="v"/>',
            MARKER + "a=http://a\nb=http://b",
        ),
        # Map order decides the order of the lines, not the order of use.
        (
            b'<b:ph xmlns:a="http://a" xmlns:b="http://b" a:k="v"/>',
            MARKER + "a=http://a\nb=http://b",
        ),
        # xml:lang is in the XML namespace, which no map holds.
        (b'<ph xml:lang="de"/>', ""),
        # Two prefixes for one URI: only the first in map order counts.
        (b'<ph xmlns:a="http://same" xmlns:b="http://same" b:k="v"/>', MARKER + "a=http://same"),
        # Prefixes in scope but unused are left out.
        (b'<a:ph xmlns:a="http://a" xmlns:z="http://z"/>', MARKER + "a=http://a"),
    ],
)
def test_xml_namespace_data(document, expected):
    assert xml_namespace_data(etree.fromstring(document)) == expected


def test_namespace_data_of_an_element_inside_a_tree_sees_inherited_prefixes():
    root = etree.fromstring(b'<r xmlns:x="http://x"><seg><x:b/></seg></r>')
    assert xml_namespace_data(root[0][0]) == MARKER + "x=http://x"


def test_namespace_data_refuses_a_namespace_map_of_another_kind():
    class Odd:
        prefix = None
        nsmap = [("a", "http://a")]
        attrib = {}

    with pytest.raises(TypeError, match="dict object expected; got list"):
        xml_namespace_data(Odd())


def test_namespace_data_decodes_attribute_names_given_as_bytes():
    class Raw:
        prefix = None
        nsmap = {"k": "http://k"}
        attrib = {b"{http://k}n": "v"}

    assert xml_namespace_data(Raw()) == MARKER + "k=http://k"


CHILDREN = b'<tu xmlns:n="http://n"><!--c--><tuv/><prop/><n:tuv/></tu>'


@pytest.mark.parametrize(
    ("name", "expected"),
    [
        ("tuv", ["tuv", "{http://n}tuv"]),
        (None, [etree.Comment, "tuv", "prop", "{http://n}tuv"]),
        ("seg", []),
    ],
)
def test_element_children(name, expected):
    root = etree.fromstring(CHILDREN)
    assert [child.tag for child in element_children(root, name)] == expected


def test_find_child_stops_at_the_first_match():
    root = etree.fromstring(CHILDREN)
    assert find_child(root, "tuv") is root[1]
    assert find_child(root, "seg") is None
    with pytest.raises(TypeError, match="str object expected; got int"):
        find_child(root, 3)


def test_clear_element_on_the_root_only_clears_it():
    root = etree.fromstring(b'<r a="1">text<c/>more</r>')
    clear_element(root)
    assert etree.tostring(root) == b"<r/>"


def test_clear_element_drops_the_siblings_before_it():
    root = etree.fromstring(b"<r><!--c--><a/><b>x</b>tail<c/></r>")
    third = root[2]
    clear_element(third)
    assert root[0] is third and etree.tostring(root) == b"<r><b/><c/></r>"


def test_streaming_keeps_the_tree_small():
    units = b"".join(b'<tu tuid="%d"><seg>x</seg></tu>' % i for i in range(2000))
    document = b'<tmx xmlns="' + TMX_NS.encode() + b'"><body>' + units + b"</body></tmx>"
    earlier = []
    for _event, tu in iterparse_safe(io.BytesIO(document), ("end",), tag="{*}tu"):
        earlier.append(tu.getparent().index(tu))  # handled siblings still in the tree
        clear_element(tu)
    assert len(earlier) == 2000 and max(earlier) <= 1


@pytest.mark.parametrize(
    ("tag", "seen"),
    [
        ("{*}tu", [f"{{{TMX_NS}}}tu"] * 2),
        (("{*}header", "{*}tu"), [f"{{{TMX_NS}}}header"] + [f"{{{TMX_NS}}}tu"] * 2),
        (None, None),
    ],
)
def test_iterparse_filters_by_tag_with_any_namespace(tag, seen):
    document = f'<tmx xmlns="{TMX_NS}"><header/><body><tu/><tu/></body></tmx>'.encode()
    tags = [
        element.tag for _event, element in iterparse_safe(io.BytesIO(document), ("start",), tag=tag)
    ]
    assert tags == (
        seen or [f"{{{TMX_NS}}}{name}" for name in ("tmx", "header", "body", "tu", "tu")]
    )


def test_iterparse_keeps_comments_and_refuses_malformed_input():
    events = list(iterparse_safe(io.BytesIO(b"<r><!--kept--><?pi x?></r>"), ("end",)))
    root = events[-1][1]
    assert [node.tag for node in root] == [etree.Comment, etree.ProcessingInstruction]
    with pytest.raises(etree.XMLSyntaxError):
        list(iterparse_safe(io.BytesIO(b"<r><a></r>"), ("end",)))


@pytest.mark.parametrize(
    ("events", "tag", "expected"),
    [
        (["end"], None, "tuple object expected; got list"),
        (("end",), ["tu"], "str, tuple or None object expected; got list"),
        (("end",), 5, "str, tuple or None object expected; got int"),
    ],
)
def test_iterparse_argument_kinds(events, tag, expected):
    with pytest.raises(TypeError, match=expected):
        iterparse_safe(io.BytesIO(b"<r/>"), events, tag)
