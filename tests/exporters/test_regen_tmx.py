"""TMX regeneration on the streaming record rewriter: target segments filled, every other
line written back as it stood. lxml, xmllint and difflib are the oracles."""

import difflib
import re
import shutil
import subprocess

import pytest
from lxml import etree

import pavix.parse
import pavix.parse.write.regen as regen
from pavix._formats._shared import xml_regen as _xml_regen
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData

XML = "{http://www.w3.org/XML/1998/namespace}lang"


def _segments(path):
    """(tuid or position, language, segment text) of every variant, by lxml."""
    tree = etree.parse(str(path), etree.XMLParser(resolve_entities=False))
    return [
        (tu.get("tuid", str(number)), tuv.get(XML), "".join(tuv.find("seg").itertext()))
        for number, tu in enumerate(tree.iter("tu"))
        for tuv in tu.iter("tuv")
        if tuv.find("seg") is not None
    ]


def _changed_lines(before: str, after: str) -> list[str]:
    return [
        line[1:]
        for line in difflib.unified_diff(before.splitlines(), after.splitlines(), n=0, lineterm="")
        if line[:1] in "+-" and not line.startswith(("+++", "---"))
    ]


def test_corpus_memory_round_trip(corpus, tmp_path):
    original = corpus / "tmx" / "glib20.pl.tmx"
    document = pavix.parse.tmx(str(original))
    filled = {}
    for number, (unit_id, unit) in enumerate(document.data.items()):
        if number % 2:
            unit.targets = {"pl": TargetData(text="«" + unit.source)}
            filled[unit_id] = unit.targets["pl"].text

    regen.tmx(document, original, tmp_path / "out.tmx")

    again = pavix.parse.tmx(str(tmp_path / "out.tmx"))
    assert list(again.data) == list(document.data)
    for unit_id, unit in again.data.items():
        expected = filled.get(unit_id, document.data[unit_id].targets["pl"].text)
        assert unit.targets["pl"].text == expected
    # Outside the Polish segments nothing differs.
    before, after = (
        re.sub(
            r'(<tuv xml:lang="pl">\s*<seg>).*?(</seg>)',
            r"\1\2",
            path.read_text("utf-8"),
            flags=re.S,
        )
        for path in (original, tmp_path / "out.tmx")
    )
    assert _changed_lines(before, after) == []
    if shutil.which("xmllint"):
        subprocess.run(["xmllint", "--noout", str(tmp_path / "out.tmx")], check=True)


FIXTURE = """<?xml version="1.0" encoding="ISO-8859-1"?>
<!DOCTYPE tmx [
  <!ENTITY brand "Caf\xe9">
]>
<!-- before the root -->
<tmx version="1.4"><header srclang="en"/><body>
<tu tuid="a"><tuv xml:lang="en"><seg>One &brand;</seg></tuv>
  <tuv xml:lang="de_DE"><seg>x</seg></tuv><tuv xml:lang="de"><seg>d</seg></tuv>
  <tuv xml:lang="fr"><seg>f</seg></tuv></tu>
<tu tuid="a"><tuv xml:lang="en"><seg>Two</seg></tuv>
  <tuv xml:lang="de"><seg>y <bpt i="1">&lt;b&gt;</bpt>z<ept i="1">&lt;/b&gt;</ept></seg></tuv></tu>
<tu tuid=""><tuv xml:lang="en"><seg>Three</seg></tuv><tuv lang="DE"><seg>t</seg></tuv></tu>
<!-- among units --><?pi data?>
<tu><tuv xml:lang="en"><seg>Four</seg></tuv><tuv xml:lang="de"/></tu>
<tu><tuv xml:lang="en"><seg>Five</seg></tuv><tuv xml:lang="de"><seg>keep</seg></tuv></tu>
</body></tmx>
<!-- after the root -->
"""


def _fixture_document(**metadata):
    def unit(source, de=None, fr=None, legacy=None):
        targets = {}
        if de is not None:
            targets["DE"] = TargetData(text=de)
        if fr is not None:
            targets["fr"] = TargetData(text=fr)
        return Data(source, target=legacy, targets=targets)

    units = {
        "a": unit("One", de="Eins", fr="Un"),
        "a#2": unit("Two", de="Zwei"),
        "auto_0": unit("Three", legacy="Drei"),
        "auto_1": unit("Four"),  # its de variant has no segment to take a translation
    }
    return BaseStructure("en", metadata.get("target", "de"), units)


def test_fixture_keys_locales_and_markup(tmp_path):
    original = tmp_path / "in.tmx"
    original.write_bytes(FIXTURE.encode("iso-8859-1"))
    regen.tmx(_fixture_document(), original, tmp_path / "out.tmx")
    written = (tmp_path / "out.tmx").read_bytes()

    # Written back in ISO-8859-1: the declaration, the document type declaration and
    # everything outside the translated units are the original's bytes.
    before = original.read_bytes()
    assert written.startswith(before[: before.index(b"<tu ")])
    assert written.endswith(before[before.index(b"<!-- among units -->") :])
    assert b'<!ENTITY brand "Caf\xe9">' in written and b"One &brand;" in written
    assert _segments(tmp_path / "out.tmx") == [
        ("a", "en", "One &brand;"),  # the entity reference stays
        ("a", "de_DE", "x"),  # not the target locale de
        ("a", "de", "Eins"),  # the unit's target under DE: compared in normal form
        ("a", "fr", "f"),  # another language: not the document's target locale
        ("a", "en", "Two"),
        ("a", "de", "Zwei"),  # the repeated id is the reader's a#2; codes gone
        ("", "en", "Three"),
        ("", None, "Drei"),  # empty tuid is auto_0; legacy target for the target locale
        ("3", "en", "Four"),
        ("4", "en", "Five"),
        ("4", "de", "keep"),
    ]
    assert b'<tuv xml:lang="de"/>' in written  # no segment is added
    if shutil.which("xmllint"):
        subprocess.run(["xmllint", "--noout", str(tmp_path / "out.tmx")], check=True)


def test_caller_locale_overrides_the_document_target(tmp_path):
    original = tmp_path / "in.tmx"
    original.write_bytes(FIXTURE.encode("iso-8859-1"))
    document = _fixture_document()
    document.data["auto_0"].target = None  # its unit has no fr variant to take it
    regen.tmx(document, original, tmp_path / "out.tmx", target_locale="fr")
    segments = _segments(tmp_path / "out.tmx")
    assert ("a", "fr", "Un") in segments and ("a", "de", "d") in segments


def test_streaming_document_in_file_order(tmp_path):
    original = tmp_path / "in.tmx"
    original.write_bytes(FIXTURE.encode("iso-8859-1"))
    regen.tmx(_fixture_document(), original, tmp_path / "memory.tmx")
    memory = _fixture_document()
    streaming = StreamingStructure("en", "de", iter(list(memory.data.items())))
    regen.tmx(streaming, original, tmp_path / "stream.tmx")
    assert (tmp_path / "stream.tmx").read_bytes() == (tmp_path / "memory.tmx").read_bytes()


@pytest.mark.parametrize(
    "variants, options",
    [
        ('<tuv xml:lang="en"><seg>Hello</seg></tuv>', {}),  # the source variant only
        ('<tuv xml:lang="en"><seg>Hello</seg></tuv><tuv xml:lang="de"/>', {}),  # no seg
        ('<tuv xml:lang="en"><seg>Hello</seg></tuv><tuv xml:lang="fr"><seg/></tuv>', {}),
        # the caller's locale is the one filled: the de variant does not take a fr translation
        (
            '<tuv xml:lang="en"><seg>Hello</seg></tuv><tuv xml:lang="de"><seg/></tuv>',
            {"target_locale": "fr"},
        ),
    ],
)
@pytest.mark.parametrize("streaming", [False, True])
def test_translation_without_a_variant_to_take_it_fails(tmp_path, variants, options, streaming):
    original, output = tmp_path / "in.tmx", tmp_path / "out.tmx"
    original.write_text(
        '<tmx version="1.4"><header srclang="en"/><body>'
        '<tu tuid="u"><tuv xml:lang="en"><seg>Kept</seg></tuv><tuv xml:lang="de"><seg/></tuv>'
        f'<tuv xml:lang="fr"><seg/></tuv></tu><tu tuid="h">{variants}</tu></body></tmx>',
        encoding="utf-8",
    )
    locale = options.get("target_locale", "de")

    def document(text):
        units = {"u": Data("Kept"), "h": Data("Hello", targets={locale: TargetData(text=text)})}
        if streaming:
            return StreamingStructure("en", "de", iter(list(units.items())))
        return BaseStructure("en", "de", units)

    # Without a text for the unit the original is written back as it stood.
    regen.tmx(document(None), original, output, **options)
    assert etree.tostring(etree.parse(str(output))) == etree.tostring(etree.parse(str(original)))
    output.unlink()

    with pytest.raises(ValueError) as raised:
        regen.tmx(document("Hallo"), original, output, **options)
    assert str(raised.value) == (
        f"TMX regeneration of {str(original)!r}: the original has no place for the translation"
        " of unit 'h'"
    )
    assert not output.exists()


# A document without units leaves every record as it is: only the rewriter's own work shows.
EMPTY = BaseStructure("en", "de", {})


@pytest.mark.parametrize(
    "text, message",
    [
        ("<tu><tuv/></tu>", "XML document does not contain a root element"),
        ("<a/><!-- c -->\n", None),  # copied as it stands
    ],
)
def test_rewriter_document_checks(tmp_path, text, message):
    original, output = tmp_path / "in.xml", tmp_path / "out.xml"
    original.write_text(text, encoding="utf-8")
    if message is None:
        regen.tmx(EMPTY, original, output)
        assert output.read_bytes() == original.read_bytes()
        return
    output.write_text("kept", encoding="utf-8")
    with pytest.raises(ValueError, match=message):
        regen.tmx(EMPTY, original, output)
    assert output.read_text(encoding="utf-8") == "kept"


@pytest.mark.parametrize(
    "limit, value, message",
    [
        ("_MAX_XML_RECORD_ELEMENTS", 3, "XML record has more than 3 elements"),
        ("_MAX_XML_RECORD_CHARACTERS", 5, "XML record exceeds its regeneration text limit"),
        ("_MAX_XML_EPILOG_BYTES", 9, "XML epilog exceeds its regeneration size limit"),
    ],
)
def test_rewriter_limits(tmp_path, monkeypatch, limit, value, message):
    original = tmp_path / "in.xml"
    # One record of 3 nodes and 5 characters, then an epilog of 9 bytes.
    original.write_text('<r><tu a="b"><x/><!--c-->ab</tu></r><!--ab-->', encoding="utf-8")
    monkeypatch.setattr(_xml_regen, limit, value)
    regen.tmx(EMPTY, original, tmp_path / "ok.xml")
    monkeypatch.setattr(_xml_regen, limit, value - 1)
    with pytest.raises(ValueError, match=message.replace(str(value), str(value - 1))):
        regen.tmx(EMPTY, original, tmp_path / "bad.xml")


def test_without_any_target_locale_the_source_variant_is_kept(tmp_path):
    original = tmp_path / "in.tmx"
    original.write_bytes(FIXTURE.encode("iso-8859-1"))
    document = BaseStructure("en", None, {"a": Data("One", target="Autre")})
    regen.tmx(document, original, tmp_path / "out.tmx")
    segments = _segments(tmp_path / "out.tmx")
    assert ("a", "en", "One &brand;") in segments and ("a", "fr", "Autre") in segments


@pytest.mark.parametrize(
    "variants, lost",
    [
        ('<tuv xml:lang="de"><seg/></tuv><tuv xml:lang="fr"><seg/></tuv>', None),
        ('<tuv xml:lang="DE"><seg/></tuv><tuv xml:lang="FR"><seg/></tuv>', None),
        ('<tuv xml:lang="de"><seg/></tuv>', "fr"),  # de filled, the fr target has no variant
        ('<tuv xml:lang="de"><seg/></tuv><tuv xml:lang="fr"/>', "fr"),  # no segment
        ('<tuv xml:lang="fr"><seg/></tuv>', "de"),
    ],
)
@pytest.mark.parametrize("streaming", [False, True])
def test_without_a_run_locale_every_target_needs_its_variant(tmp_path, variants, lost, streaming):
    original, output = tmp_path / "in.tmx", tmp_path / "out.tmx"
    original.write_text(
        '<tmx version="1.4"><header srclang="en"/><body><tu tuid="h">'
        f'<tuv xml:lang="en"><seg>Hello</seg></tuv>{variants}</tu></body></tmx>',
        encoding="utf-8",
    )
    targets = {"de": TargetData(text="Hallo"), "fr": TargetData(text="Bonjour")}
    units = {"h": Data("Hello", targets=targets)}
    document = (
        StreamingStructure("en", None, iter(list(units.items())))
        if streaming
        else BaseStructure("en", None, units)
    )
    if lost is None:
        regen.tmx(document, original, output)
        segments = {language.lower(): text for _, language, text in _segments(output)}
        assert segments == {"en": "Hello", "de": "Hallo", "fr": "Bonjour"}
        return
    with pytest.raises(ValueError) as raised:
        regen.tmx(document, original, output)
    assert str(raised.value) == (
        f"TMX regeneration of {str(original)!r}: the original has no place for the"
        f" {lost!r} translation of unit 'h'"
    )
    assert not output.exists()
