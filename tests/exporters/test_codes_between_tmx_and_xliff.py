"""Paired codes between TMX and XLIFF: a target a user set (the README idiom, "[xx] " and the
source) and a target as read keep every code of their source through XLIFF -> TMX -> XLIFF
and TMX -> XLIFF -> TMX, written by write.tmx and write.xliff. Judged by lxml: the code
elements of each target, with their markup, are those of its source."""

import pytest
from lxml import etree

import pavix.parse
from pavix.parse import write

XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"
CODES = ("bpt", "ept", "ph", "it", "bx", "ex", "x")

TMX = """<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header creationtool="t" creationtoolversion="1" segtype="sentence"
 o-tmf="t" adminlang="en" srclang="en" datatype="plaintext"/><body>
<tu tuid="old"><tuv xml:lang="en"><seg>Press <bpt i="1">&lt;b&gt;</bpt>OK\
<ept i="1">&lt;/b&gt;</ept>.</seg></tuv><tuv xml:lang="fr"><seg>Appuyez \
<bpt i="1">&lt;b&gt;</bpt>OK<ept i="1">&lt;/b&gt;</ept>.</seg></tuv></tu>
<tu tuid="new"><tuv xml:lang="en"><seg>Press <bpt i="1">&lt;b&gt;</bpt>OK\
<ept i="1">&lt;/b&gt;</ept> <ph x="2">{0}</ph>.</seg></tuv><tuv xml:lang="fr">\
<seg>Appuyez.</seg></tuv></tu>
<tu tuid="none"><tuv xml:lang="en"><seg>Go <bpt i="1">&lt;i&gt;</bpt>now\
<ept i="1">&lt;/i&gt;</ept></seg></tuv></tu>
</body></tmx>
"""
XLIFF = f"""<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="{XLIFF_NS}"><file original="f" source-language="en"
 target-language="fr" datatype="plaintext"><body>
<trans-unit id="old"><source>Press <bpt id="1">&lt;b&gt;</bpt>OK<ept id="1">&lt;/b&gt;</ept>.\
</source><target>Appuyez <bpt id="1">&lt;b&gt;</bpt>OK<ept id="1">&lt;/b&gt;</ept>.</target>\
</trans-unit>
<trans-unit id="new"><source>Press <bpt id="1">&lt;b&gt;</bpt>OK<ept id="1">&lt;/b&gt;</ept> \
<ph id="2">{{0}}</ph>.</source><target>Appuyez.</target></trans-unit>
<trans-unit id="none"><source>Go <bpt id="1">&lt;i&gt;</bpt>now<ept id="1">&lt;/i&gt;</ept>\
</source></trans-unit>
</body></file></xliff>
"""


def _codes(element) -> list[tuple[str, str | None]]:
    return [
        (etree.QName(code).localname, code.text)
        for code in element.iter()
        if code is not element and etree.QName(code).localname in CODES
    ]


def _tmx_segments(path) -> dict[str, tuple]:
    found = {}
    for unit in etree.parse(str(path)).iter("tu"):
        segments = {
            tuv.get("{http://www.w3.org/XML/1998/namespace}lang"): tuv.find("seg")
            for tuv in unit.iter("tuv")
        }
        found[unit.get("tuid")] = (segments["en"], segments.get("fr"))
    return found


def _xliff_segments(path) -> dict[str, tuple]:
    found = {}
    for unit in etree.parse(str(path)).iter(f"{{{XLIFF_NS}}}trans-unit"):
        found[unit.get("id")] = (
            unit.find(f"{{{XLIFF_NS}}}source"),
            unit.find(f"{{{XLIFF_NS}}}target"),
        )
    return found


READ = {"tmx": pavix.parse.tmx, "xliff": pavix.parse.xliff}
WRITE = {"tmx": write.tmx, "xliff": write.xliff}
SEGMENTS = {"tmx": _tmx_segments, "xliff": _xliff_segments}


@pytest.mark.parametrize("first, second", [("tmx", "xliff"), ("xliff", "tmx")])
def test_codes_of_new_and_old_targets_survive_the_round(tmp_path, first, second):
    original = tmp_path / f"in.{first}"
    original.write_text(TMX if first == "tmx" else XLIFF, encoding="utf-8")
    document = READ[first](str(original))
    for unit_id in ("new", "none"):
        unit = document.data[unit_id]
        unit.target = "[xx] " + unit.source
    middle, back = tmp_path / f"middle.{second}", tmp_path / f"back.{first}"
    WRITE[second](document, middle)
    WRITE[first](READ[second](str(middle)), back)
    for path, kind in ((middle, second), (back, first)):
        segments = SEGMENTS[kind](path)
        assert list(segments) == ["old", "new", "none"], path.name
        for unit_id, (source, target) in segments.items():
            assert target is not None, (path.name, unit_id)
            assert _codes(target) == _codes(source), (path.name, unit_id)
            assert len(_codes(source)) >= 2
        # The new targets read as the idiom made them.
        source, target = segments["new"]
        assert "".join(target.itertext()) == "[xx] " + "".join(source.itertext())
