"""Inline codes of XLIFF segments: text, codes c0…, positions in code points, pair ids."""

from __future__ import annotations

import pytest
from lxml import etree
from xliff_files import XLIFF_12, XLIFF_20, read_units, write, xliff2, xliff12

from pavix.data.structure import CodePart, TextPart
from pavix.data.tag_types import TieType
from pavix.parsers.xliff.tags import XliffTagParser

parser = XliffTagParser()


def element(markup: str, namespace: str = XLIFF_12):
    return etree.fromstring(f'<source xmlns="{namespace}">{markup}</source>')


def shape(parts, tag_map):
    """Parts as readable tokens: text runs as themselves, codes as "<id:type@position>"."""
    tokens = []
    for part in parts:
        if isinstance(part, TextPart):
            tokens.append(part.value)
        else:
            code = tag_map[part.ref]
            tokens.append(f"<{code.id}:{code.type.value}@{code.position}>")
    return tokens


@pytest.mark.parametrize(
    ("markup", "text", "tokens"),
    [
        (
            'Hi <g id="1" ctype="bold">there</g>!',
            "Hi there!",
            ["Hi ", "<c0:b.open@3>", "there", "<c1:b.close@8>", "!"],
        ),
        ('A<ph id="1">{0}</ph>B', "AB", ["A", "<c0:custom.standalone@1>", "B"]),
        ('<g id="1"/>x', "x", ["<c0:custom.open@0>", "<c1:custom.close@0>", "x"]),
        (
            'a<bpt id="1">&lt;b&gt;</bpt>b<ept id="1">&lt;/b&gt;</ept>',
            "ab",
            ["a", "<c0:custom.open@1>", "b", "<c1:custom.close@2>"],
        ),
        (
            '<x id="1"/><bx id="2"/><ex id="2"/>',
            "",
            ["<c0:custom.standalone@0>", "<c1:custom.open@0>", "<c2:custom.close@0>"],
        ),
        ('<mrk mtype="term">t</mrk>', "t", ["<c0:custom.open@0>", "t", "<c1:custom.close@1>"]),
        (
            '<g ctype="x-italic">i</g><g type="fmt:strong">s</g><g ctype="EMPHASIS">e</g>',
            "ise",
            [
                "<c0:i.open@0>",
                "i",
                "<c1:i.close@1>",
                "<c2:strong.open@1>",
                "s",
                "<c3:strong.close@2>",
                "<c4:em.open@2>",
                "e",
                "<c5:em.close@3>",
            ],
        ),
        ('<ph id="1">x<sub>inner</sub>y</ph>z', "z", ["<c0:custom.standalone@0>", "z"]),
        (
            "<unknown>w</unknown><unknown/>",
            "w",
            ["<c0:custom.open@0>", "w", "<c1:custom.close@1>", "<c2:custom.standalone@1>"],
        ),
        (
            '\U0001f600<x id="1"/>é<x id="2"/>',
            "\U0001f600é",
            ["\U0001f600", "<c0:custom.standalone@1>", "é", "<c1:custom.standalone@2>"],
        ),
    ],
)
def test_content_becomes_text_codes_and_positions(markup, text, tokens):
    plain, tag_map, parts = parser.parse(element(markup))
    assert plain == text
    assert shape(parts, tag_map) == tokens
    assert list(tag_map) == [f"c{i}" for i in range(len(tag_map))]
    assert [code.order for code in tag_map.values()] == list(range(len(tag_map)))
    assert "".join(p.value for p in parts if isinstance(p, TextPart)) == plain


@pytest.mark.parametrize(
    ("markup", "namespace", "tokens"),
    [
        ('<pc id="1" type="fmt:bold">b</pc>', XLIFF_20, ["<c0:b.open@0>", "b", "<c1:b.close@1>"]),
        (
            '<sc id="1"/>t<ec startRef="1"/>',
            XLIFF_20,
            ["<c0:custom.open@0>", "t", "<c1:custom.close@1>"],
        ),
        (
            '<cp hex="0001"/><sm id="m"/><em startRef="m"/>',
            XLIFF_20,
            ["<c0:custom.standalone@0>", "<c1:custom.standalone@0>", "<c2:custom.standalone@0>"],
        ),
    ],
)
def test_xliff2_inline_elements(markup, namespace, tokens):
    plain, tag_map, parts = parser.parse(element(markup, namespace))
    assert shape(parts, tag_map) == tokens


def test_container_codes_carry_the_leading_text_and_one_pair_id():
    _, tag_map, _ = parser.parse(element('Hi <g id="1" ctype="bold">there<x id="2"/>!</g>'))
    opening, single, closing = tag_map["c0"], tag_map["c1"], tag_map["c2"]
    assert (opening.original_text, closing.original_text) == ("there", "there")
    assert opening.pair_id == closing.pair_id == "p0"
    assert single.pair_id == "p1" and single.original_text is None
    assert opening.attributes == {"id": "1", "ctype": "bold"}
    assert opening.original_name == "g" and opening.attribute_data == ""


@pytest.mark.parametrize(
    ("markup", "pair_ids"),
    [
        ('<bpt id="1">a</bpt><ept id="1">b</ept>', ["p0", "p0"]),
        ('<bpt rid="7" id="1">a</bpt><ept rid="7" id="2">b</ept>', ["p0", "p0"]),
        ('<g id="5">t</g><x id="5"/>', ["p0", "p0", "p0"]),
        ('<g ctype="bold">a</g><g ctype="bold">b</g>', ["p0", "p0", "p0", "p0"]),
        ('<g id="" xid="k">a</g><x id="2"/>', ["p0", "p0", "p1"]),
        ('<x/><g ctype="">a</g>', [None, "p0", "p0"]),
    ],
)
def test_pair_ids_come_from_the_first_id_attribute_in_first_use_order(markup, pair_ids):
    _, tag_map, _ = parser.parse(element(markup))
    assert [code.pair_id for code in tag_map.values()] == pair_ids


def test_sc_gets_a_pair_id_and_an_ec_with_only_start_ref_gets_none():
    _, tag_map, _ = parser.parse(element('<sc id="1"/>x<ec startRef="1"/>', XLIFF_20))
    assert [code.pair_id for code in tag_map.values()] == ["p0", None]


def test_opaque_code_keeps_the_text_of_nested_elements():
    markup = '<bpt id="1">&lt;a title="<sub>t</sub>"&gt;</bpt>x<ept id="1">&lt;/a&gt;</ept>'
    _, tag_map, _ = parser.parse(element(markup))
    assert tag_map["c0"].original_text == '<a title="t">'
    assert tag_map["c1"].original_text == "</a>"


def test_fast_parse_of_plain_text_makes_no_parts_and_full_parse_one():
    assert parser.parse_fast(element("Hello")) == ("Hello", {}, [])
    assert parser.parse(element("Hello")) == ("Hello", {}, [TextPart("Hello")])
    assert parser.parse_fast(element("")) == ("", {}, [])


def test_foreign_elements_are_containers_with_content_and_single_codes_when_empty():
    markup = (
        '<f:b xmlns:f="urn:foreign" ctype="bold">x</f:b><f:span xmlns:f="urn:foreign"/>'
        '<f:ph xmlns:f="urn:foreign">y</f:ph>'
    )
    plain, tag_map, parts = parser.parse(element(markup))
    assert plain == "xy"
    assert [code.type for code in tag_map.values()] == [
        TieType.B_OPEN,
        TieType.B_CLOSE,
        TieType.CUSTOM_STANDALONE,
        TieType.CUSTOM_OPEN,
        TieType.CUSTOM_CLOSE,
    ]
    assert tag_map["c0"].original_name == "f:b"
    assert tag_map["c0"].attribute_data == "pavix:xml-namespaces\nf=urn:foreign"


def test_attribute_names_are_qualified_by_the_prefixes_in_scope():
    root = etree.fromstring(
        f'<source xmlns="{XLIFF_12}" xmlns:a="urn:a" xmlns:b="urn:b" xmlns:c="urn:b">'
        '<x id="1" xml:lang="pl" a:k="1" c:k2="2"/></source>'
    )
    _, tag_map, _ = parser.parse(root)
    assert tag_map["c0"].attributes == {"id": "1", "xml:lang": "pl", "a:k": "1", "c:k2": "2"}
    assert tag_map["c0"].attribute_data == "pavix:xml-namespaces\na=urn:a\nb=urn:b"


def test_pair_ids_restart_for_the_target(tmp_path):
    body = (
        '<trans-unit id="u"><source><g id="a">x</g><g id="b">y</g></source>'
        '<target><g id="b">y</g></target></trans-unit>'
    )
    data = read_units(write(tmp_path, xliff12(body)))["u"]
    assert [code.pair_id for code in data.tags.source_tag_map.values()] == ["p0", "p0", "p1", "p1"]
    assert [code.pair_id for code in data.tags.target_tag_map.values()] == ["p0", "p0"]
    assert data.targets["pl"].tags.parts == data.tags.target_parts


def test_reader_and_element_parser_agree(tmp_path):
    source = 'Hi <g id="1" ctype="bold">there<ph id="2">&lt;br/&gt;</ph></g> <mrk mtype="x">m</mrk>'
    body = f'<trans-unit id="u"><source>{source}</source></trans-unit>'
    data = read_units(write(tmp_path, xliff12(body)))["u"]
    text, tag_map, parts = parser.parse_fast(element(source))
    assert (data.source, data.tags.source_tag_map, data.tags.source_parts) == (text, tag_map, parts)


def test_codes_in_xliff2_segments_read_through_the_reader(tmp_path):
    body = (
        '<unit id="u1"><segment id="s1"><source>a<pc id="1" type="fmt:bold">b</pc></source>'
        "</segment></unit>"
    )
    data = read_units(write(tmp_path, xliff2(body)))["u1:s1"]
    assert data.source == "ab"
    assert [code.type for code in data.tags.source_tag_map.values()] == [
        TieType.B_OPEN,
        TieType.B_CLOSE,
    ]
    assert data.tags.source_parts[1] == CodePart("c0")


@pytest.mark.parametrize(
    ("document", "unit_id", "namespace"),
    [
        (
            xliff12('<trans-unit id="u"><source>Click <g id="1">here</g>!</source></trans-unit>'),
            "u",
            XLIFF_12,
        ),
        (
            xliff12(
                '<trans-unit id="u"><source><g id="1">a<g id="2">b</g>c</g> '
                '<mrk mtype="term">m</mrk></source></trans-unit>'
            ),
            "u",
            XLIFF_12,
        ),
        (
            xliff2(
                '<unit id="u"><segment id="s"><source>x <pc id="1">bold</pc> y</source>'
                "</segment></unit>"
            ),
            "u:s",
            XLIFF_20,
        ),
    ],
)
def test_rendered_containers_hold_their_text_once(tmp_path, document, unit_id, namespace):
    from pavix.parsers.xliff import XliffExtractor

    path = write(tmp_path, document)
    plain = read_units(path)[unit_id]
    reader = XliffExtractor(str(path))
    rendered = dict(
        reader.extract(include_tags=True, runtime_placeholders=False, inline_placeholders=False)
    )[unit_id]
    # lxml reads the rendered markup back: its text is the unit's text, each run once.
    fragment = etree.fromstring(f'<source xmlns="{namespace}">{rendered.source}</source>')
    assert "".join(fragment.itertext()) == plain.source


def test_rendered_native_codes_keep_their_content(tmp_path):
    from pavix.parsers.xliff import XliffExtractor

    body = '<trans-unit id="u"><source>A<ph id="1">{0}</ph>B</source></trans-unit>'
    path = write(tmp_path, xliff12(body))
    [(_, unit)] = XliffExtractor(str(path)).extract(
        include_tags=True, runtime_placeholders=False, inline_placeholders=False
    )
    assert unit.source.count("{0}") == 1
