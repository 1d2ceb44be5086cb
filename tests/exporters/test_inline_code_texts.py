"""TMX and XLIFF codes keep the native text they stand for (bpt, ept, ph, it) from one format
to the other and back, judged by lxml."""

import pytest
from lxml import etree

from pavix import parse

XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"
CODES = ("bpt", "ept", "ph", "it")

TMX = """<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header creationtool="t" creationtoolversion="1" segtype="sentence"
 o-tmf="x" adminlang="en" srclang="en" datatype="plaintext"/><body>
<tu tuid="u1">
<tuv xml:lang="en"><seg>Say <bpt i="1">&lt;b class="x"&gt;</bpt>hi<ept i="1">&lt;/b&gt;</ept>
 now<ph>&lt;br/&gt;</ph> <it pos="begin">&lt;i&gt;</it>x <ph x="2">{0}</ph></seg></tuv>
<tuv xml:lang="de"><seg><ph x="2">{0}</ph> Sag <bpt i="1">&lt;b class="x"&gt;</bpt>hallo<ept
 i="1">&lt;/b&gt;</ept> jetzt<ph>&lt;br/&gt;</ph> <it pos="begin">&lt;i&gt;</it>x</seg></tuv>
</tu></body></tmx>
"""

HAND_XLIFF = """<?xml version="1.0" encoding="UTF-8"?>
<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">
<file original="f" datatype="plaintext" source-language="en" target-language="de"><body>
<trans-unit id="u1">
<source>Say <bpt id="1">&lt;strong&gt;</bpt>hi<ept id="1">&lt;/strong&gt;</ept><ph
 id="2">&lt;img src="a.png"/&gt;</ph> <it id="3" pos="close">&lt;/i&gt;</it></source>
<target>Sag <bpt id="1">&lt;strong&gt;</bpt>hallo<ept id="1">&lt;/strong&gt;</ept><ph
 id="2">&lt;img src="a.png"/&gt;</ph> <it id="3" pos="close">&lt;/i&gt;</it></target>
</trans-unit></body></file></xliff>
"""


def code_texts(path, segment_tags):
    """Per segment, the texts of its code elements in order."""
    root = etree.parse(str(path)).getroot()
    return [
        [
            "".join(code.itertext())
            for code in segment.iter()
            if etree.QName(code).localname in CODES
        ]
        for segment in root.iter(*segment_tags)
    ]


TMX_SEGMENTS = ("seg",)
XLIFF_SEGMENTS = (XLIFF + "source", XLIFF + "target")


def test_tmx_codes_keep_their_text_through_xliff(tmp_path):
    original = tmp_path / "in.tmx"
    original.write_text(TMX, encoding="utf-8")
    expected = code_texts(original, TMX_SEGMENTS)
    assert expected[0] == ['<b class="x">', "</b>", "<br/>", "<i>", "{0}"]
    parse.write.xliff(parse.tmx(str(original)), str(tmp_path / "mid.xlf"))
    assert code_texts(tmp_path / "mid.xlf", XLIFF_SEGMENTS) == expected
    parse.write.tmx(parse.xliff(str(tmp_path / "mid.xlf")), str(tmp_path / "out.tmx"))
    assert code_texts(tmp_path / "out.tmx", TMX_SEGMENTS) == expected


@pytest.mark.parametrize("through", ["tmx", "xliff"])
def test_xliff_codes_keep_their_text(tmp_path, through):
    original = tmp_path / "in.xlf"
    original.write_text(HAND_XLIFF, encoding="utf-8")
    expected = code_texts(original, XLIFF_SEGMENTS)
    document = parse.xliff(str(original))
    if through == "tmx":
        parse.write.tmx(document, str(tmp_path / "mid.tmx"))
        assert code_texts(tmp_path / "mid.tmx", TMX_SEGMENTS) == expected
        document = parse.tmx(str(tmp_path / "mid.tmx"))
    parse.write.xliff(document, str(tmp_path / "out.xlf"))
    assert code_texts(tmp_path / "out.xlf", XLIFF_SEGMENTS) == expected
