"""The streaming record rewriter under XLIFF and TMX regeneration: what it copies around the
units, the namespace of a target it adds, and cancellation between units. lxml (canonical
form) and xmllint are the oracles."""

import asyncio
import shutil
import subprocess
import threading

import pytest
from lxml import etree

import pavix.parse.write.regen as regen
from pavix._formats.tmx import regen as _regen_tmx
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.io.atomic import AsyncExportCancelled

XLIFF_NS = "urn:oasis:names:tc:xliff:document:1.2"
XLIFF_11 = "urn:oasis:names:tc:xliff:document:1.1"
XLIFF_10 = "urn:oasis:names:tc:xliff:document:1.0"

# Namespaces declared again, rebound and used by attributes; comments and processing
# instructions inside and around the root; CDATA; characters that need escaping.
NAMESPACES_TMX = """<?xml version="1.0"?>
<?stylesheet href="x"?>
<!-- first -->
<tmx version="1.4" xmlns:p="urn:p" xmlns:q="urn:q" xmlns="urn:default">
<header srclang="en" p:a="1&#10;2&#9;&quot;x&gt;" q:b='sin"gle' xml:lang="en">
<prop type="x">  v &amp; w &gt; &#13; </prop><note/><p:ext xmlns:p="urn:p"><q:in xmlns:q="urn:other"
>t</q:in></p:ext></header>
<body xmlns:r="urn:r"><!-- units --><?keep me?>
<tu tuid="u1" xmlns:p="urn:p" xmlns:s="urn:s"><prop type="a">b</prop><!-- c -->
<tuv xml:lang="en"><seg><![CDATA[<cdata> & ]]>x</seg></tuv>
<tuv xml:lang="de"><seg>a<?pi x?><!-- y -->b</seg><note p:k="v" s:k="w"/></tuv></tu>
<tu tuid="u2"><tuv xml:lang="de"><seg/></tuv></tu><tu/>
</body>
</tmx>
<?after root?><!--end-->"""

PREFIXED_XLIFF = """<?xml version="1.0" encoding="UTF-8"?>
<x:xliff version="1.2" xmlns:x="urn:oasis:names:tc:xliff:document:1.2"
  xmlns:its="http://www.w3.org/2005/11/its">
<x:file original="f" source-language="en" target-language="de" datatype="plaintext"
  its:translate="yes"><x:body><x:group id="g">
<x:trans-unit id="a"><x:source>A &amp; B</x:source>
  <x:note>n</x:note></x:trans-unit></x:group>
<x:trans-unit id="b" xmlns:x="urn:oasis:names:tc:xliff:document:1.2"><x:source>B</x:source>
<x:target state="new" xml:lang="de">old<x:g id="1">q</x:g></x:target></x:trans-unit>
</x:body></x:file></x:xliff>"""


def _xmllint(path):
    if shutil.which("xmllint"):
        subprocess.run(["xmllint", "--noout", str(path)], check=True)


def _canonical(path):
    parser = etree.XMLParser(strip_cdata=True, resolve_entities=False)
    return etree.tostring(etree.parse(str(path), parser), method="c14n", with_comments=True)


@pytest.mark.parametrize(
    "text, call",
    [(NAMESPACES_TMX, regen.tmx), (PREFIXED_XLIFF, regen.xliff)],
    ids=["tmx", "xliff"],
)
def test_document_without_translations_is_copied(tmp_path, text, call):
    original, output = tmp_path / "in.xml", tmp_path / "out.xml"
    original.write_text(text, encoding="utf-8")
    call(BaseStructure("en", "de", {}), original, output)
    _xmllint(output)
    assert _canonical(output) == _canonical(original)
    # A UTF-8 original is copied byte for byte where nothing was translated.
    assert output.read_bytes() == original.read_bytes()


def test_entity_references_outside_units_are_kept(tmp_path):
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(
        '<?xml version="1.0"?>\n<!DOCTYPE xliff [<!ENTITY e "ent">]>\n'
        '<xliff version="1.2"><file original="f" source-language="en" target-language="de" '
        'datatype="plaintext"><header><note>a &e; b</note></header><body>\n'
        '<trans-unit id="a" resname="r &e; &lt;"><source>A &e;</source></trans-unit>'
        "</body></file></xliff>",
        encoding="utf-8",
    )
    regen.xliff(BaseStructure("en", "de", {"a": Data("A", target="T")}), original, output)
    _xmllint(output)
    written = output.read_text(encoding="utf-8")
    assert "<note>a &e; b</note>" in written and "<source>A &e;</source>" in written
    assert 'resname="r &e; &lt;"' in written
    tree = etree.parse(str(output), etree.XMLParser(resolve_entities=True))
    assert tree.findtext(".//note") == "a ent b"
    assert tree.find(".//trans-unit").get("resname") == "r ent <"


@pytest.mark.parametrize(
    "root, unit_namespace, written",
    [
        (f'<xliff xmlns="{XLIFF_NS}">', XLIFF_NS, "<source>S</source><target>T</target>"),
        (
            f'<x:xliff xmlns:x="{XLIFF_NS}">',
            XLIFF_NS,
            "<x:source>S</x:source><x:target>T</x:target>",
        ),
        # A new target goes into the namespace of the file it is written into.
        ("<xliff>", None, "<source>S</source><target>T</target>"),
        (f'<xliff xmlns="{XLIFF_11}">', XLIFF_11, "<source>S</source><target>T</target>"),
        (f'<xliff xmlns="{XLIFF_10}">', XLIFF_10, "<source>S</source><target>T</target>"),
    ],
)
def test_new_target_follows_the_source_in_the_xliff_namespace(
    tmp_path, root, unit_namespace, written
):
    prefix = "x:" if root.startswith("<x:") else ""
    name = root[1 : root.index(" ") if " " in root else -1]
    original, output = tmp_path / "in.xlf", tmp_path / "out.xlf"
    original.write_text(
        f'{root}<{prefix}file original="f" target-language="de"><{prefix}body>'
        f'<{prefix}trans-unit id="a"><{prefix}source>S</{prefix}source>\n'
        f"<{prefix}note>n</{prefix}note></{prefix}trans-unit></{prefix}body></{prefix}file>"
        f"</{name}>",
        encoding="utf-8",
    )
    regen.xliff(BaseStructure("en", None, {"a": Data("S", target="T")}), original, output)
    _xmllint(output)
    assert written + "\n" in output.read_text(encoding="utf-8")
    unit = next(etree.parse(str(output)).iter("{*}trans-unit"))
    names = [etree.QName(child) for child in unit]
    assert [(name.namespace, name.localname) for name in names] == [
        (unit_namespace, "source"),
        (unit_namespace, "target"),
        (unit_namespace, "note"),
    ]


def test_cancellation_is_tested_between_units(tmp_path):
    original = tmp_path / "in.tmx"
    units = "".join(f'<tu tuid="u{n}"><tuv xml:lang="de"><seg>s</seg></tuv></tu>' for n in range(3))
    original.write_text(f"<tmx><header/><body>{units}</body></tmx>", encoding="utf-8")
    event = threading.Event()
    pulled = []

    def items():
        for n in range(3):
            event.set()  # the run is cancelled as soon as the first unit has been read
            pulled.append(n)
            yield f"u{n}", Data("s", targets={"de": TargetData(text="t")})

    with pytest.raises(AsyncExportCancelled):
        _regen_tmx._regen_tmx(
            StreamingStructure("en", "de", items()),
            original,
            tmp_path / "out.tmx",
            target_locale=None,
            resolve_placeholders=True,
            cancellation=event,
        )
    assert pulled == [0]
    assert not (tmp_path / "out.tmx").exists()


@pytest.mark.parametrize(
    "call, twin", [(regen.tmx, regen.tmx_async), (regen.xliff, regen.xliff_async)]
)
def test_async_twin_writes_what_the_blocking_entry_writes(tmp_path, call, twin):
    original = tmp_path / "in.xml"
    original.write_text(NAMESPACES_TMX if call is regen.tmx else PREFIXED_XLIFF, "utf-8")
    unit_id = "u1" if call is regen.tmx else "a"
    document = BaseStructure("en", "de", {unit_id: Data("x", target="T")})
    call(document, original, tmp_path / "blocking.xml")
    asyncio.run(twin(document, original, tmp_path / "async.xml"))
    written = (tmp_path / "async.xml").read_bytes()
    assert written == (tmp_path / "blocking.xml").read_bytes() and b">T<" in written
