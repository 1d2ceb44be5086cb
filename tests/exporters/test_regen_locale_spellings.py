"""A locale written another way ("fr-fr", "es-es", "zh-cn", "zh_CN", where the reader gives
"fr-FR") is the same locale for regeneration and the writers: every marked translation is
placed, the file keeps its own spelling, and a translation a run cannot place raises naming
the file and the unit. Judged by lxml."""

import pytest
from lxml import etree

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import BaseStructure, Data, TargetData
from pavix.parse import write

XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"
SPELLINGS = ["fr-fr", "es-es", "zh-cn", "zh_CN", "FR_fr"]


def _xliff(locale: str) -> str:
    return (
        f'<?xml version="1.0" encoding="UTF-8"?>\n<xliff version="1.2" xmlns="{XLIFF_NS}">\n'
        f'<file original="f" source-language="en-us" target-language="{locale}" '
        'datatype="plaintext"><body>\n'
        '<trans-unit id="a"><source>Hello</source><target>Old</target></trans-unit>\n'
        '<trans-unit id="b"><source>World</source></trans-unit>\n'
        "</body></file></xliff>\n"
    )


def _tmx(locale: str) -> str:
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header srclang="en-us" '
        'creationtool="t" creationtoolversion="1" segtype="sentence" o-tmf="t" adminlang="en" '
        'datatype="plaintext"/><body>\n'
        f'<tu tuid="a"><tuv xml:lang="EN_us"><seg>Hello</seg></tuv><tuv xml:lang="{locale}">'
        "<seg>Old</seg></tuv></tu>\n"
        f'<tu tuid="b"><tuv xml:lang="en-US"><seg>World</seg></tuv><tuv xml:lang="{locale}">'
        "<seg/></tuv></tu>\n</body></tmx>\n"
    )


FORMATS = {
    "xliff": (
        _xliff,
        pavix.parse.xliff,
        regen.xliff,
        "//*[local-name()='target']",
        "//*[local-name()='file']/@target-language",
    ),
    "tmx": (_tmx, pavix.parse.tmx, regen.tmx, "//tu/tuv[2]/seg", "//tu/tuv[2]/@xml:lang"),
}


@pytest.mark.parametrize("spelling", SPELLINGS)
@pytest.mark.parametrize("fmt", FORMATS)
@pytest.mark.parametrize("where", ["legacy target", "target of the locale"])
def test_marked_translations_are_all_placed(tmp_path, fmt, spelling, where):
    make, read, call, targets, locales = FORMATS[fmt]
    original, output = tmp_path / f"in.{fmt}", tmp_path / f"out.{fmt}"
    original.write_text(make(spelling), encoding="utf-8")
    document = read(str(original))
    for unit in document.data.values():
        marked = "[xx] " + unit.source
        if where == "legacy target":
            unit.target = marked
        else:
            unit.target, unit.targets = None, {document.target_locale: TargetData(marked)}
    call(document, original, output)
    tree = etree.parse(str(output))
    assert [node.text for node in tree.xpath(targets)] == ["[xx] Hello", "[xx] World"]
    assert set(tree.xpath(locales)) == {spelling}


@pytest.mark.parametrize("document_locale", ["fr-fr", "FR_FR"])
def test_writers_take_the_translation_of_a_locale_spelled_another_way(tmp_path, document_locale):
    unit = Data("Hello", targets={"fr-FR": TargetData("Bonjour")})
    document = BaseStructure("en", document_locale, {"a": unit})
    write.xliff(document, tmp_path / "out.xlf")
    target = etree.parse(str(tmp_path / "out.xlf")).find(".//{*}target")
    assert target.text == "Bonjour"


def test_translation_a_regeneration_cannot_place_raises(tmp_path):
    # The unit is asked for under the file's locale, fr; its only translation is German.
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(_xliff("fr"), encoding="utf-8")
    document = BaseStructure("en", None, {"b": Data("World", targets={"de": TargetData("Welt")})})
    with pytest.raises(ValueError) as raised:
        regen.xliff(document, original, output)
    assert str(original) in str(raised.value) and "'b'" in str(raised.value)
    assert not output.exists()
