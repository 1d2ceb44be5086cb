"""What the XLIFF writer puts on each trans-unit: an id that is unique and never empty, and
xml:space="preserve" where a text's white space would otherwise be folded; judged by lxml
and translate-toolkit."""

import pytest
from lxml import etree
from translate.storage.xliff import xlifffile

import pavix
from pavix.data.structure import BaseStructure, Data
from pavix.parse import write

XLIFF = "{urn:oasis:names:tc:xliff:document:1.2}"

TMX_WITHOUT_TUIDS = """<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header creationtool="t" creationtoolversion="1" segtype="sentence"
 o-tmf="t" adminlang="en" srclang="en" datatype="plaintext"/><body>
<tu><tuv xml:lang="en"><seg>One</seg></tuv><tuv xml:lang="de"><seg>Eins</seg></tuv></tu>
<tu><tuv xml:lang="en"><seg>Two</seg></tuv><tuv xml:lang="de"><seg>Zwei</seg></tuv></tu>
<tu tuid="3"><tuv xml:lang="en"><seg>Three</seg></tuv><tuv xml:lang="de"><seg>Drei</seg></tuv></tu>
</body></tmx>
"""

XLIFF_REPEATING_IDS = """<?xml version="1.0" encoding="UTF-8"?>
<xliff xmlns="urn:oasis:names:tc:xliff:document:1.2" version="1.2">
<file original="a" source-language="en" target-language="de" datatype="plaintext"><body>
<trans-unit id="1"><source>One</source><target>Eins</target></trans-unit>
</body></file>
<file original="b" source-language="en" target-language="de" datatype="plaintext"><body>
<trans-unit id="1"><source>Two</source><target>Zwei</target></trans-unit>
</body></file>
</xliff>
"""


def _ids(path):
    root = etree.parse(str(path)).getroot()
    return [unit.get("id") for unit in root.iter(XLIFF + "trans-unit")]


def _through_export(source, reader, output):
    write.xliff(getattr(pavix.parse, reader)(str(source)), str(output))


def _through_conversion(source, reader, output):
    pavix.convert.tmx_to_xliff(str(source), str(output))


@pytest.mark.parametrize(
    ("text", "reader", "name", "road", "count"),
    [
        (TMX_WITHOUT_TUIDS, "tmx", "in.tmx", _through_export, 3),
        (TMX_WITHOUT_TUIDS, "tmx", "in.tmx", _through_conversion, 3),
        (XLIFF_REPEATING_IDS, "xliff", "in.xlf", _through_export, 2),
    ],
)
def test_every_written_id_is_unique_and_not_empty(text, reader, name, road, count, tmp_path):
    source = tmp_path / name
    source.write_text(text, encoding="utf-8")
    output = tmp_path / "out.xlf"
    road(source, reader, output)
    ids = _ids(output)
    assert len(ids) == count and all(ids) and len(set(ids)) == count
    store = xlifffile.parsefile(str(output))
    assert len({unit.getid() for unit in store.units}) == count


@pytest.mark.parametrize(
    ("source", "target", "preserved"),
    [
        ("  leading", "  vorne", True),
        ("trailing ", "hinten", True),
        ("two  spaces", "zwei", True),
        ("line\nbreak", "Zeile", True),
        ("tab\there", "Tab", True),
        ("plain", "  nur im Ziel", True),
        ("plain words", "einfache Wörter", False),
    ],
)
def test_white_space_a_reader_would_fold_is_kept(source, target, preserved, tmp_path):
    document = BaseStructure(
        source_locale="en", target_locale="de", data={"u": Data(source, target=target)}
    )
    output = tmp_path / "out.xlf"
    write.xliff(document, str(output))
    (unit,) = etree.parse(str(output)).getroot().iter(XLIFF + "trans-unit")
    space = unit.get("{http://www.w3.org/XML/1998/namespace}space")
    assert (space == "preserve") is preserved
    (read,) = xlifffile.parsefile(str(output)).units
    assert (read.source, read.target) == (source, target)


@pytest.mark.parametrize("writer", ["xliff", "tmx"])
def test_a_document_without_source_locale_names_an_undetermined_language(writer, tmp_path):
    document = BaseStructure(source_locale="", target_locale="de", data={"u": Data("a", "b")})
    output = tmp_path / f"out.{writer}"
    getattr(write, writer)(document, str(output))
    root = etree.parse(str(output)).getroot()
    if writer == "xliff":
        assert [f.get("source-language") for f in root.iter(XLIFF + "file")] == ["und"]
    else:
        assert root.find("header").get("srclang") == "und"
    back = getattr(pavix.parse, writer)(str(output))
    assert [(u.source, back.target_locale) for u in back.data.values()] == [("a", "de")]
