"""Segmented XLIFF 1.2 regenerated: a file read and left as it was comes back byte for byte,
the calibre-style shape included (a bx in one <mrk mtype="seg"> and its ex in the next); an
edited target keeps its segments, and no text moves across a g or mrk boundary. SDLXLIFF-style
targets whose source names no segment keep their one segment around a new text; a target of
several segments is refused for a text that names none. An empty or missing target takes the
seg-source's segments the same way, after the seg-source. The codes the source's segment has
beside its marker stay outside the kept segment, those it holds go inside. Judged by bytes and
lxml."""

from typing import NamedTuple

import pytest
from lxml import etree

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import TargetData, TargetTags, TextPart

XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"


def _file(body: str) -> str:
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<xliff xmlns="{XLIFF_NS}" version="1.2">\n'
        '  <file original="book.html" source-language="en" target-language="id" '
        'datatype="html">\n    <body>\n' + body + "    </body>\n  </file>\n</xliff>\n"
    )


# The source and the target segmented alike; a bx opens in one segment, its ex ends the next.
CALIBRE = _file(
    '      <trans-unit id="1">\n'
    '        <source><mrk mtype="seg" mid="1">"I am the <bx id="2"/>Fox".</mrk> '
    '<mrk mtype="seg" mid="2">He said<ex id="2"/> so.</mrk></source>\n'
    '        <target><mrk mtype="seg" mid="1">"Aku <bx id="2"/>Rubah\u201d.</mrk> '
    '<mrk mtype="seg" mid="2">Katanya<ex id="2"/> begitu.</mrk></target>\n'
    "      </trans-unit>\n"
    '      <trans-unit id="3">\n'
    '        <source><mrk mtype="seg" mid="3">Plain <g id="4">bold</g> text.</mrk></source>\n'
    '        <target><mrk mtype="seg" mid="3">Polos <g id="4">tebal</g> teks.</mrk></target>\n'
    "      </trans-unit>\n"
)
# SDLXLIFF: the source unsegmented, the target in segments, within a g where the tool put it.
SDLXLIFF = _file(
    '      <trans-unit id="one">\n'
    '        <source>Press <g id="5">OK</g> now.</source>\n'
    '        <seg-source><mrk mtype="seg" mid="1">Press <g id="5">OK</g> now.</mrk></seg-source>\n'
    '        <target><mrk mtype="seg" mid="1">Tekan <g id="5">OK</g>.</mrk></target>\n'
    "      </trans-unit>\n"
    '      <trans-unit id="wrapped">\n'
    '        <source><g id="7">Whole title</g></source>\n'
    '        <target><g id="7"><mrk mtype="seg" mid="2">Judul utuh</mrk></g></target>\n'
    "      </trans-unit>\n"
    '      <trans-unit id="two">\n'
    "        <source>One. Two.</source>\n"
    '        <target><mrk mtype="seg" mid="3">Satu.</mrk> <mrk mtype="seg" mid="4">Dua.</mrk>'
    "</target>\n"
    "      </trans-unit>\n"
)


def _target(path, unit_id):
    return etree.parse(str(path)).find(f".//{{*}}trans-unit[@id='{unit_id}']/{{*}}target")


def _markup(element) -> str:
    """The element's content with namespace declarations left out."""
    text = etree.tostring(element, encoding="unicode", with_tail=False)
    return text.replace(f' xmlns="{XLIFF_NS}"', "")


def _structure(element) -> list:
    """Each element of the content with its attributes and its own text runs, nested: what
    a text that moved across a boundary changes."""
    return [
        (
            etree.QName(child).localname,
            dict(child.attrib),
            child.text,
            _structure(child),
            child.tail,
        )
        for child in element
    ]


@pytest.mark.parametrize("text", [CALIBRE, SDLXLIFF], ids=["calibre", "sdlxliff"])
def test_unchanged_segmented_file_is_written_back_byte_for_byte(tmp_path, text):
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(text, encoding="utf-8")
    regen.xliff(pavix.parse.xliff(str(original)), original, output)
    assert output.read_bytes() == original.read_bytes()


def test_edited_calibre_units_keep_their_segments_and_codes(tmp_path):
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(CALIBRE, encoding="utf-8")
    document = pavix.parse.xliff(str(original))
    for unit in document.data.values():
        unit.target = "[xx] " + unit.source
    regen.xliff(document, original, output)
    tree = etree.parse(str(output))
    for unit in tree.iter(f"{{{XLIFF_NS}}}trans-unit"):
        source, target = unit.find("{*}source"), unit.find("{*}target")
        # The segments, the codes in them and every text run stand as in the source.
        assert target.text == "[xx] "
        assert _structure(target) == _structure(source)
    bx = tree.find(".//{*}target/{*}mrk/{*}bx")
    assert bx is not None and bx.text is None and len(bx) == 0


def test_new_text_keeps_the_one_segment_of_its_target(tmp_path):
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(SDLXLIFF, encoding="utf-8")
    document = pavix.parse.xliff(str(original))
    document.data["one"].target = "Tekan saja"
    wrapped = document.data["wrapped"]
    parts = list(wrapped.tags.source_parts)
    parts[parts.index(TextPart("Whole title"))] = TextPart("Judul baru")
    tags = TargetTags(tag_map=wrapped.tags.source_tag_map, parts=parts)
    text = wrapped.source.replace("Whole title", "Judul baru")
    wrapped.target, wrapped.targets = None, {"id": TargetData(text=text, tags=tags)}
    regen.xliff(document, original, output)
    assert _markup(_target(output, "one")) == (
        '<target><mrk mtype="seg" mid="1">Tekan saja</mrk></target>'
    )
    # Below the g the new text still opens first and closes last, as the tool wrote it.
    assert _markup(_target(output, "wrapped")) == (
        '<target><g id="7"><mrk mtype="seg" mid="2">Judul baru</mrk></g></target>'
    )
    assert _markup(_target(output, "two")) == _markup(_target(original, "two"))


def test_new_text_naming_none_of_several_segments_is_refused(tmp_path):
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(SDLXLIFF, encoding="utf-8")
    document = pavix.parse.xliff(str(original))
    document.data["two"].target = "Satu dua."
    with pytest.raises(ValueError) as raised:
        regen.xliff(document, original, output)
    message = str(raised.value)
    assert str(original) in message and "'two'" in message and "2 segments" in message
    assert not output.exists()
    # The same unit edited within its segments is written.
    document = pavix.parse.xliff(str(original))
    unit = document.data["two"]
    unit.target = unit.target.replace("Satu.", "Satu!")
    regen.xliff(document, original, output)
    assert [mrk.text for mrk in _target(output, "two")] == ["Satu!", "Dua."]


def _unit(source: str, seg_source: str | None, target: str) -> str:
    segmented = f"<seg-source>{seg_source}</seg-source>" if seg_source is not None else ""
    return _file(
        f'<trans-unit id="u"><source>{source}</source>{segmented}<target>{target}</target>'
        "</trans-unit>\n"
    )


X6, X7 = '<x id="6"/>', '<x id="7"/>'


def _segment(content: str) -> str:
    return f'<mrk mtype="seg" mid="2">{content}</mrk>'


# (source, seg-source, old target, the target the idiom's new text gets)
CODES_AROUND_SEGMENTS = {
    "outside": (
        f"{X6}Press the button.{X7}",
        f"{X6}{_segment('Press the button.')}{X7}",
        f"{X6}{_segment('Tekan.')}{X7}",
        f"{X6}{_segment('[xx] Press the button.')}{X7}",
    ),
    "inside": (
        f"{X6}Press the button.{X7}",
        _segment(f"{X6}Press the button.{X7}"),
        _segment(f"{X6}Tekan.{X7}"),
        _segment(f"[xx] {X6}Press the button.{X7}"),
    ),
    "one outside, the others inside": (
        f'{X6}Press <g id="8">the</g> button.{X7}',
        X6 + _segment(f'Press <g id="8">the</g> button.{X7}'),
        X6 + _segment(f'Tekan <g id="8">ini</g>.{X7}'),
        X6 + _segment(f'[xx] Press <g id="8">the</g> button.{X7}'),
    ),
    "outside, no seg-source: as the target has them": (
        f"{X6}Press the button.{X7}",
        None,
        f"{X6}{_segment('Tekan.')}{X7}",
        f"{X6}{_segment('[xx] Press the button.')}{X7}",
    ),
    "inside the source's segment, outside the target's": (
        f"{X6}Press the button.{X7}",
        _segment(f"{X6}Press the button.{X7}"),
        f"{X6}{_segment('Tekan.')}{X7}",
        _segment(f"[xx] {X6}Press the button.{X7}"),
    ),
    "a code between texts stays in": (
        f"Press {X6}the button.{X7}",
        f"{_segment(f'Press {X6}the button.')}{X7}",
        f"{_segment(f'Tekan {X6}ini.')}{X7}",
        f"{_segment(f'[xx] Press {X6}the button.')}{X7}",
    ),
}


def _read_with_the_idiom(original, text: str):
    """The file `text`, written at `original` and read, each unit's target the README's idiom."""
    original.write_text(text, encoding="utf-8")
    document = pavix.parse.xliff(str(original))
    for unit in document.data.values():
        unit.target = "[xx] " + unit.source
    return document


@pytest.mark.parametrize("shape", CODES_AROUND_SEGMENTS)
def test_codes_stay_where_the_source_segment_has_them(tmp_path, shape):
    source, seg_source, target, expected = CODES_AROUND_SEGMENTS[shape]
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    document = _read_with_the_idiom(original, _unit(source, seg_source, target))
    regen.xliff(document, original, output)
    assert _markup(_target(output, "u")) == f"<target>{expected}</target>"


def _segmented_unit(source: str, seg_source: str, target: str | None) -> str:
    """A unit with a seg-source and the target element given (None: no target)."""
    return _file(
        f'<trans-unit id="u"><source>{source}</source><seg-source>{seg_source}</seg-source>'
        f"{target or ''}</trans-unit>\n"
    )


MANY = '<mrk mtype="seg" mid="1">One.</mrk> <mrk mtype="seg" mid="2">Two.</mrk>'


class Refused(NamedTuple):
    says: str


# Refusals by whose segments they name: the seg-source's when the target has none.
BY_SEG_SOURCE = Refused("of its seg-source, and its target has none")
BY_TARGET = Refused("of the target it replaces")
# (source, seg-source, old target element or None, the new target's content with the idiom,
# or the refusal)
SEGMENTED_UNITS = {
    "one segment, empty target": (
        "Press OK now.",
        _segment("Press OK now."),
        "<target/>",
        _segment("[xx] Press OK now."),
    ),
    "one segment, no target": (
        "Press OK now.",
        _segment("Press OK now."),
        None,
        _segment("[xx] Press OK now."),
    ),
    "one segment, a one-segment target": (
        "Press OK now.",
        _segment("Press OK now."),
        f"<target>{_segment('Tekan OK.')}</target>",
        _segment("[xx] Press OK now."),
    ),
    "codes beside the segment, empty target": (
        f"{X6}Press OK now.{X7}",
        f"{X6}{_segment('Press OK now.')}{X7}",
        "<target></target>",
        f"{X6}{_segment('[xx] Press OK now.')}{X7}",
    ),
    "several segments, empty target": ("One. Two.", MANY, "<target/>", BY_SEG_SOURCE),
    "several segments, no target": ("One. Two.", MANY, None, BY_SEG_SOURCE),
    "several segments, a target of several": (
        "One. Two.",
        MANY,
        f"<target>{MANY.replace('One.', 'Satu.')}</target>",
        BY_TARGET,
    ),
}


@pytest.mark.parametrize("shape", SEGMENTED_UNITS)
def test_a_segmented_units_new_target_has_the_seg_sources_segments(tmp_path, shape):
    source, seg_source, target, expected = SEGMENTED_UNITS[shape]
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    document = _read_with_the_idiom(original, _segmented_unit(source, seg_source, target))
    if isinstance(expected, Refused):
        with pytest.raises(ValueError, match=r"'u' names none of the 2 segments") as raised:
            regen.xliff(document, original, output)
        assert str(original) in str(raised.value) and expected.says in str(raised.value)
        assert not output.exists()
        return
    regen.xliff(document, original, output)
    assert _markup(_target(output, "u")) == f"<target>{expected}</target>"
    # The unit's children stay in their order: the target after the seg-source.
    [unit] = etree.parse(str(output)).iter(f"{{{XLIFF_NS}}}trans-unit")
    assert [etree.QName(child).localname for child in unit] == ["source", "seg-source", "target"]
