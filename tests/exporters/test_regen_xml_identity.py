"""XLIFF 1.2 and TMX regeneration leave the original's bytes alone wherever nothing was
translated: units nobody changed (inline codes included), the XML declaration, the document
type declaration and the final line feed. Byte comparison, lxml and xmllint are the oracles;
every corpus file the readers read is regenerated empty and half filled."""

import shutil
import subprocess

import pytest
from lxml import etree

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import (
    BaseStructure,
    CodePart,
    Data,
    TargetData,
    TargetTags,
    TextPart,
)
from pavix.data.tag_types import TieData, TieType

XLIFF_CODES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
 <file original="f" source-language="en" target-language="fr" datatype="plaintext">
  <body>
   <trans-unit id="kept">
    <source><bpt id="1">&lt;b&gt;</bpt>bold<ept id="1">&lt;/b&gt;</ept></source>
    <target><bpt id="1">&lt;b&gt;</bpt>gras<ept id="1">&lt;/b&gt;</ept></target></trans-unit>
   <trans-unit id="new"><source>Plain</source></trans-unit>
  </body>
 </file>
</xliff>
"""

TMX_CODES = """<?xml version="1.0" encoding="utf-8"?>
<tmx version="1.4"><header srclang="en" datatype="plaintext" segtype="sentence"
  adminlang="en" o-tmf="x" creationtool="x" creationtoolversion="1"/>
<body>
<tu tuid="kept"><tuv xml:lang="en">
<seg><bpt i="1" x="1">&lt;b&gt;</bpt>bold<ept i="1">&lt;/b&gt;</ept> <ph x="2">{0}</ph></seg></tuv>
<tuv xml:lang="fr">
<seg><bpt i="1" x="1">&lt;b&gt;</bpt>gras<ept i="1">&lt;/b&gt;</ept> <ph x="2">{0}</ph></seg>
</tuv></tu>
<tu tuid="new"><tuv xml:lang="en"><seg>Plain</seg></tuv><tuv xml:lang="fr"><seg/></tuv></tu>
</body>
</tmx>
"""


def _xmllint(path):
    if shutil.which("xmllint"):
        subprocess.run(["xmllint", "--noout", str(path)], check=True)


def _unit_bytes(data: bytes, tag: bytes, unit_id: bytes) -> bytes:
    start = data.index(b"<" + tag + b" " + unit_id)
    end = data.index(b"</" + tag + b">", start)
    return data[start:end]


@pytest.mark.parametrize(
    "text, call, tag, attribute",
    [
        (XLIFF_CODES, regen.xliff, b"trans-unit", b'id="kept"'),
        (TMX_CODES, regen.tmx, b"tu", b'tuid="kept"'),
    ],
    ids=["xliff", "tmx"],
)
def test_unit_left_alone_keeps_its_codes_byte_for_byte(tmp_path, text, call, tag, attribute):
    original, output = tmp_path / "in.xml", tmp_path / "out.xml"
    original.write_text(text, encoding="utf-8")
    call(BaseStructure("en", "fr", {}), original, output)
    assert output.read_bytes() == original.read_bytes()

    document = BaseStructure("en", "fr", {"new": Data("Plain", target="Simple")})
    call(document, original, output)
    _xmllint(output)
    written, before = output.read_bytes(), original.read_bytes()
    # Only the translated unit differs; declaration, final line feed and codes stay.
    assert _unit_bytes(written, tag, attribute) == _unit_bytes(before, tag, attribute)
    assert written.startswith(before[: before.index(b"?>") + 2])
    assert written.endswith(b">\n")
    texts = [node.text for node in etree.parse(str(output)).iter("{*}target", "{*}seg")]
    assert "Simple" in texts


@pytest.mark.parametrize(
    "encoding, before_root",
    [
        ("utf-16", ""),  # the declaration is not in the first bytes as ASCII
        ("utf-8", "<!-- <!DOCTYPE x> -->" + " " * (1 << 20)),  # a subset past the first MiB
        ("iso-8859-1", "<!-- an earlier <!DOCTYPE tmx> -->\n"),
    ],
)
def test_document_type_declaration_survives_reencoding(tmp_path, encoding, before_root):
    original, output = tmp_path / "in.tmx", tmp_path / "out.tmx"
    text = (
        f'<?xml version="1.0" encoding="{encoding}"?>\n{before_root}'
        '<!DOCTYPE tmx [\n<!ENTITY brand "Caf\u00e9">\n]>\n'
        '<tmx version="1.4"><header srclang="en"/><body>\n'
        '<tu tuid="a"><tuv xml:lang="en"><seg>One &brand;</seg></tuv>'
        '<tuv xml:lang="de"><seg>x</seg></tuv></tu>\n</body></tmx>\n'
    )
    original.write_bytes(text.encode(encoding))
    regen.tmx(BaseStructure("en", "de", {"a": Data("One", target="Eins")}), original, output)
    _xmllint(output)
    tree = etree.parse(str(output), etree.XMLParser(resolve_entities=True))
    assert [seg.text for seg in tree.iter("seg")] == ["One Caf\u00e9", "Eins"]


def _corpus_files(corpus):
    folders = [corpus / "tmx", corpus / "xliff", corpus / "peers" / "xliff"]
    return sorted(path for folder in folders for path in folder.rglob("*") if path.is_file())


def _declared_encoding(path) -> str:
    return etree.parse(str(path)).docinfo.encoding


def test_corpus_files_regenerate_byte_for_byte(corpus, tmp_path):
    checked = identical = 0
    for original in _corpus_files(corpus):
        is_tmx = original.suffix == ".tmx"
        read, call = (pavix.parse.tmx, regen.tmx) if is_tmx else (pavix.parse.xliff, regen.xliff)
        try:
            document = read(str(original))
        except Exception:
            continue  # the reader refuses it: not a regeneration original
        root = etree.parse(str(original)).getroot()
        output = tmp_path / original.name
        if not is_tmx and root.get("version", "").startswith("2"):
            with pytest.raises(ValueError, match="XLIFF 2.0"):
                call(BaseStructure("en", "xx", {}), original, output)
            continue
        call(BaseStructure(document.source_locale, document.target_locale, {}), original, output)
        # UTF-8, ISO-8859-1 and UTF-16 originals alike come back byte for byte.
        assert output.read_bytes() == original.read_bytes(), original.name
        identical += 1
        # Every unit translated: each new text is read back at its own unit.
        filled = {}
        locale = document.target_locale
        for number, (unit_id, unit) in enumerate(document.data.items()):
            filled[unit_id] = f"\u2063{number}\u2063"
            if is_tmx:
                unit.targets = {locale: TargetData(text=filled[unit_id])}
            else:
                unit.target, unit.targets = filled[unit_id], {}
        call(document, original, output)
        _xmllint(output)
        assert _declared_encoding(output) == _declared_encoding(original), original.name
        again = read(str(output))
        assert list(again.data) == list(document.data), original.name
        for unit_id, unit in again.data.items():
            found = unit.targets[locale].text if is_tmx else unit.target
            assert found == filled[unit_id], (original.name, unit_id)
        checked += 1
    print(f"corpus originals regenerated and checked: {checked}, byte-identical: {identical}")
    assert checked >= 2 and identical >= 2


BPT_SOURCE = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">'
    '<file original="f" source-language="en" target-language="fr" datatype="plaintext"><body>'
    '<trans-unit id="a"><source><g id="9">g</g><bpt id="1">&lt;b&gt;</bpt>bold'
    '<ept id="1">&lt;/b&gt;</ept> <ph id="2">{0}</ph></source></trans-unit>'
    "</body></file></xliff>\n"
)
TMX_BPT_SOURCE = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<tmx version="1.4"><header srclang="en"/><body><tu tuid="a">'
    '<tuv xml:lang="en"><seg><hi type="x">h</hi><bpt i="1" x="1">&lt;b&gt;</bpt>bold'
    '<ept i="1">&lt;/b&gt;</ept> <ph x="2">{0}</ph><it pos="begin">&lt;i&gt;</it></seg></tuv>'
    '<tuv xml:lang="fr"><seg>old</seg></tuv></tu></body></tmx>\n'
)


@pytest.mark.parametrize(
    "text, read, call, source_tag, target_tag",
    [
        (BPT_SOURCE, pavix.parse.xliff, regen.xliff, "source", "target"),
        (TMX_BPT_SOURCE, pavix.parse.tmx, regen.tmx, "seg", "seg"),
    ],
    ids=["xliff", "tmx"],
)
@pytest.mark.parametrize("stored", ["target of the locale", "legacy target"])
def test_translated_unit_keeps_its_codes_content(
    tmp_path, text, read, call, source_tag, target_tag, stored
):
    original, output = tmp_path / "in.xml", tmp_path / "out.xml"
    original.write_text(text, encoding="utf-8")
    document = read(str(original))
    document.target_locale = "fr"
    unit = document.data["a"]
    parts = list(unit.tags.source_parts)
    parts[parts.index(TextPart("bold"))] = TextPart("gras")
    translation = unit.source.replace("bold", "gras")
    if stored == "legacy target":
        unit.targets, unit.target = {}, translation
        unit.tags.target_parts, unit.tags.target_tag_map = parts, unit.tags.source_tag_map
    else:
        tags = TargetTags(tag_map=unit.tags.source_tag_map, parts=parts)
        unit.targets = {"fr": TargetData(text=translation, tags=tags)}
    call(document, original, output)
    _xmllint(output)
    source, target = etree.parse(str(output)).iter(f"{{*}}{source_tag}", f"{{*}}{target_tag}")
    written = etree.tostring(target, encoding="unicode", with_tail=False)
    expected = etree.tostring(source, encoding="unicode", with_tail=False)
    expected = expected.replace(source_tag, target_tag).replace("bold", "gras")
    assert written == expected
    # The codes read back as the reader read the source's.
    again = read(str(output)).data["a"]
    read_back = again.targets["fr"].tags.parts if again.targets else again.tags.target_parts
    assert read_back == parts


def test_tmx_target_text_edited_keeps_its_codes(tmp_path):
    # The user's road: the text of a target read with its codes is changed around its tokens.
    original, output = tmp_path / "in.tmx", tmp_path / "out.tmx"
    original.write_text(TMX_BPT_SOURCE.replace("<seg>old</seg>", "<seg/>"), encoding="utf-8")
    document = pavix.parse.tmx(str(original))
    unit = document.data["a"]
    unit.targets = {"fr": TargetData(text=unit.source.replace("bold", "gras"))}
    regen.tmx(document, original, output)
    _xmllint(output)
    source, target = etree.parse(str(output)).iter("seg")
    written = etree.tostring(target, encoding="unicode", with_tail=False)
    assert written == etree.tostring(source, encoding="unicode", with_tail=False).replace(
        "bold", "gras"
    )


ENCODED = {
    "xliff": (
        '<?xml version="1.0" encoding="{encoding}"?>\n'
        '<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">\n'
        ' <file original="f" source-language="en" target-language="fr" datatype="plaintext">\n'
        "  <body>\n"
        '   <trans-unit id="kept"><source>Caf\u00e9</source><target>Caf\u00e9 \u00e0</target>'
        "</trans-unit>\n"
        '   <trans-unit id="new"><source>Plain \u00e9</source></trans-unit>\n'
        "  </body>\n </file>\n</xliff>\n"
    ),
    "tmx": (
        '<?xml version="1.0" encoding="{encoding}"?>\n'
        '<tmx version="1.4"><header srclang="en"/>\n<body>\n'
        '<tu tuid="kept"><tuv xml:lang="en"><seg>Caf\u00e9</seg></tuv>'
        '<tuv xml:lang="fr"><seg>Caf\u00e9 \u00e0</seg></tuv></tu>\n'
        '<tu tuid="new"><tuv xml:lang="en"><seg>Plain \u00e9</seg></tuv>'
        '<tuv xml:lang="fr"><seg/></tuv></tu>\n'
        "</body>\n</tmx>\n"
    ),
}
CALLS = {"xliff": (pavix.parse.xliff, regen.xliff), "tmx": (pavix.parse.tmx, regen.tmx)}
# Characters ISO-8859-1 lacks (one of them invisible), markup characters and one it has.
TRANSLATION = "\u65e5\u672c\u2063 \u201cx\u201d & <\u00e9>"


def _target_texts(path):
    """The text of every XLIFF target and every French TMX segment, by lxml."""
    tree = etree.parse(str(path), etree.XMLParser(resolve_entities=False))
    targets = tree.xpath("//*[local-name()='target'] | //tuv[@xml:lang='fr']/seg")
    return ["".join(node.itertext()) for node in targets]


@pytest.mark.parametrize(
    "declared, codec, bom",
    [
        ("ISO-8859-1", "iso-8859-1", b""),
        ("windows-1252", "cp1252", b""),
        ("UTF-16", "utf-16-le", b"\xff\xfe"),
        ("UTF-16", "utf-16-be", b"\xfe\xff"),
    ],
)
@pytest.mark.parametrize("fmt", ["xliff", "tmx"])
def test_original_in_another_encoding_is_written_back_in_it(tmp_path, fmt, declared, codec, bom):
    original, output = tmp_path / f"in.{fmt}", tmp_path / f"out.{fmt}"
    original.write_bytes(bom + ENCODED[fmt].replace("{encoding}", declared).encode(codec))
    read, call = CALLS[fmt]
    document = read(str(original))
    document.target_locale = "fr"

    # Nothing translated: the original's bytes, byte-order mark and final line feed included.
    call(BaseStructure("en", "fr", {}), original, output)
    assert output.read_bytes() == original.read_bytes()

    document.data["new"].targets = {"fr": TargetData(text=TRANSLATION)}
    document.data["new"].target = None
    call(document, original, output)
    _xmllint(output)
    assert etree.parse(str(output)).docinfo.encoding.upper() == declared.upper()
    written, before = output.read_bytes(), original.read_bytes()
    assert _target_texts(output) == ["Caf\u00e9 \u00e0", TRANSLATION]
    # Only the translated unit differs.
    marker = ("<trans-unit id=" if fmt == "xliff" else "<tu tuid=") + '"new"'
    head = before[: before.index(marker.encode(codec))]
    tail = before[before.index(("</body>").encode(codec)) - len("\n".encode(codec)) :]
    assert written.startswith(head) and written.endswith(tail)
    if codec == "iso-8859-1":  # what the encoding lacks is a character reference
        assert b"&#x65E5;&#x672C;&#x2063; &#x201C;x&#x201D; &amp; &lt;\xe9&gt;" in written


@pytest.mark.parametrize(
    "name, attributes, refused",
    [
        ("x\u65e5", {}, True),  # an element name has no character references
        ("x", {"t\u65e5": "v"}, True),  # nor an attribute name
        ("x", {"t": "\u65e5"}, False),  # an attribute value has
    ],
)
def test_code_that_the_encoding_cannot_hold(tmp_path, name, attributes, refused):
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_bytes(ENCODED["xliff"].replace("{encoding}", "ISO-8859-1").encode("latin-1"))
    tie = TieData(
        id="c1", type=TieType.CUSTOM_STANDALONE, attributes=attributes, original_name=name
    )
    tags = TargetTags(tag_map={"c1": tie}, parts=[TextPart("a"), CodePart("c1")])
    unit = Data("Plain", targets={"fr": TargetData(text="a", tags=tags)})
    document = BaseStructure("en", "fr", {"new": unit})
    if refused:
        with pytest.raises(ValueError) as raised:
            regen.xliff(document, original, output)
        assert str(original) in str(raised.value) and "'new'" in str(raised.value)
        assert "ISO-8859-1" in str(raised.value)
        assert not output.exists()
    else:
        regen.xliff(document, original, output)
        _xmllint(output)
        code = etree.parse(str(output)).find(".//{*}trans-unit[@id='new']/{*}target/{*}x")
        assert code.get("t") == "\u65e5"
