"""Inline codes read from XLIFF and written as TMX: every code element carries only the
attributes TMX 1.4 gives it (XLIFF's own are mapped or left out) and keeps its original
code text. Judged by lxml against the attribute lists of the TMX 1.4 standard."""

from pathlib import Path

import pytest
from lxml import etree

import pavix.parse
from pavix.parse import write

# Attributes of the TMX 1.4 inline elements (TMX 1.4b, section 3.7): i, x, type, pos,
# assoc and datatype; nothing else.
TMX_INLINE_ATTRIBUTES = {
    "bpt": {"i", "x", "type"},
    "ept": {"i"},
    "it": {"pos", "x", "type"},
    "ph": {"x", "assoc", "type"},
    "hi": {"x", "type"},
    "ut": {"x"},
    "sub": {"type", "datatype"},
}
REQUIRED = {"bpt": {"i"}, "ept": {"i"}, "it": {"pos"}}
IT_POSITIONS = {"begin", "end"}
XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"
CODES = ("bpt", "ept", "ph", "it")

MARKUP = f"""<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="{XLIFF_NS}">
<file original="f" source-language="en" target-language="de" datatype="plaintext"><body>
<trans-unit id="u1"><source>A <bpt id="1" rid="r1" ctype="bold" xid="q">&lt;b&gt;</bpt>bold\
<ept id="2" rid="r1">&lt;/b&gt;</ept> and <ph id="3" ctype="image" xid="z" \
equiv-text="pic">&lt;img/&gt;</ph> <it id="4" pos="open" ctype="italic">&lt;i&gt;</it>x</source>
<target>B <bpt id="1" rid="r1" ctype="bold">&lt;b&gt;</bpt>fett<ept id="2" rid="r1">\
&lt;/b&gt;</ept> und <ph id="3" ctype="image">&lt;img/&gt;</ph> <it id="4" pos="close" \
ctype="italic">&lt;/i&gt;</it>x</target></trans-unit>
<trans-unit id="u2"><source><g id="1" ctype="bold">g</g> <x id="2" ctype="lb"/> \
<bx id="3" rid="q"/>y<ex id="4" rid="q"/></source><target>G</target></trans-unit>
</body></file></xliff>
"""


def local(element) -> str:
    return etree.QName(element).localname


def attribute_problems(tmx: Path) -> list[str]:
    problems = []
    for seg in etree.parse(str(tmx)).iter("seg"):
        for code in seg.iterdescendants():
            name = code.tag
            allowed = TMX_INLINE_ATTRIBUTES.get(name)
            if allowed is None:
                problems.append(f"{tmx.name}: <{name}> is no TMX inline element")
                continue
            found = set(code.attrib)
            if found - allowed:
                problems.append(f"{tmx.name}: <{name}> carries {sorted(found - allowed)}")
            if REQUIRED.get(name, set()) - found:
                problems.append(f"{tmx.name}: <{name}> lacks {sorted(REQUIRED[name] - found)}")
            if name == "it" and code.get("pos") not in IT_POSITIONS:
                problems.append(f"{tmx.name}: <it pos={code.get('pos')!r}>")
    return problems


def code_texts(root, path: str, namespaces=None) -> list[list[tuple[str, str]]]:
    """The (element, text) of each bpt/ept/ph/it code of every segment found by `path`."""
    return [
        [
            (local(code), "".join(code.itertext()))
            for code in seg.iterdescendants()
            if isinstance(code.tag, str) and local(code) in CODES
        ]
        for seg in root.xpath(path, namespaces=namespaces)
    ]


def write_from_xliff(source: Path, tmx: Path):
    document = pavix.parse.xliff(str(source))
    write.tmx(document, str(tmx))
    return document


def test_xliff_attributes_become_tmx_attributes_and_code_texts_stay(tmp_path):
    source = tmp_path / "codes.xlf"
    source.write_text(MARKUP, encoding="utf-8")
    tmx = tmp_path / "codes.tmx"
    write_from_xliff(source, tmx)
    assert attribute_problems(tmx) == []
    segs = etree.parse(str(tmx)).findall(".//seg")
    first_source, first_target = segs[0], segs[1]
    # ctype is TMX's type, an isolated code's open/close its begin/end, a pair shares its i.
    bpt, ept, ph, it = list(first_source)
    assert (bpt.get("type"), ph.get("type"), it.get("type")) == ("bold", "image", "italic")
    assert bpt.get("i") == ept.get("i")
    assert (it.get("pos"), first_target.find("it").get("pos")) == ("begin", "end")
    xliff = etree.parse(str(source)).getroot()
    written = code_texts(etree.parse(str(tmx)).getroot(), "//seg")
    expected = code_texts(
        xliff, "//x:trans-unit/x:source | //x:trans-unit/x:target", {"x": XLIFF_NS}
    )
    assert written[:2] == expected[:2]


# One code each, as XLIFF writes it: the TMX element and attributes it must become.
CASES = [
    (
        '<bpt id="1" rid="r" ctype="bold" xid="q" equiv-text="b">&lt;b&gt;</bpt>x'
        '<ept id="2" rid="r" crc="7">&lt;/b&gt;</ept>',
        [("bpt", {"i": "0", "type": "bold"}, "<b>"), ("ept", {"i": "0"}, "</b>")],
    ),
    (
        '<ph id="3" ctype="image" xid="z" assoc="p">&lt;img/&gt;</ph>',
        [("ph", {"type": "image", "assoc": "p"}, "<img/>")],
    ),
    (
        '<it id="4" pos="open" ctype="italic" rid="k">&lt;i&gt;</it>',
        [("it", {"pos": "begin", "type": "italic"}, "<i>")],
    ),
    ('<it id="5" pos="close">&lt;/i&gt;</it>', [("it", {"pos": "end"}, "</i>")]),
]


@pytest.mark.parametrize(("markup", "expected"), CASES)
def test_each_xliff_code_is_its_tmx_element(tmp_path, markup, expected):
    source = tmp_path / "one.xlf"
    source.write_text(
        f'''<?xml version="1.0"?><xliff version="1.2" xmlns="{XLIFF_NS}"><file original="f"
 source-language="en" target-language="de" datatype="plaintext"><body><trans-unit id="u">
<source>a {markup} b</source><target>c {markup} d</target></trans-unit></body></file></xliff>''',
        encoding="utf-8",
    )
    tmx = tmp_path / "one.tmx"
    write_from_xliff(source, tmx)
    assert attribute_problems(tmx) == []
    for seg in etree.parse(str(tmx)).iter("seg"):
        found = [(code.tag, dict(code.attrib), code.text) for code in seg]
        assert found == expected
