"""The projection options at every entry that reads a file of any format: ``Pavix.parse``,
``Pavix.parse_bytes``, ``import_file``, ``stream_file`` and ``import_file_async``. Each
refuses a bad option with the same message before it reads anything, and hands good ones to
the reader unchanged; polib and lxml judge what the reader made of them."""

import asyncio
import functools
from pathlib import Path

import polib
import pytest
from lxml import etree

from pavix import importers
from pavix.logic import Pavix
from pavix.placeholders import PlaceholderSyntax
from pavix.types.content import TagIntegrityError, TagSyntax, UnsupportedTagPolicy

CATALOGUE = "po/glib20.cs.po"


def _facade(path, **options):
    return Pavix.parse(path, **options).document.data


def _facade_bytes(path, **options):
    return Pavix.parse_bytes(Path(path).read_bytes(), **options).document.data


def _import(path, **options):
    return importers.import_file(str(path), **options).data


def _stream(path, **options):
    items = importers.stream_file(str(path), **options).items
    try:
        return dict(items)
    finally:
        items.close()


def _import_async(path, **options):
    async def drain():
        return dict([pair async for pair in importers.import_file_async(str(path), **options)])

    return asyncio.run(drain())


ENTRIES = {
    "Pavix.parse": _facade,
    "Pavix.parse_bytes": _facade_bytes,
    "import_file": _import,
    "stream_file": _stream,
    "import_file_async": _import_async,
}
FACADE = ("Pavix.parse", "Pavix.parse_bytes")


@functools.cache
def _msgids(path):
    """Every text a unit of the catalogue has as its source: msgids and plural msgids."""
    texts = set()
    for entry in polib.pofile(str(path)):
        if entry.msgid and not entry.obsolete:
            texts.add(entry.msgid)
            if entry.msgid_plural:
                texts.add(entry.msgid_plural)
    return frozenset(texts)


def _placeholders_as_ph(units, msgids):
    # XLIFF 1.2 markup in the texts that have codes: their plain text is the msgid, each
    # printf conversion a <ph>. A text without codes is left as it stands.
    coded = [etree.fromstring(f"<s>{u.source}</s>") for u in units.values() if "<ph" in u.source]
    plain = {u.source for u in units.values() if "<ph" not in u.source}
    assert plain | {"".join(root.itertext()) for root in coded} == msgids
    assert coded
    assert all(
        "%s" in [ph.text for ph in root.iter("ph")]
        for root in coded
        if "%s" in "".join(root.itertext())
    )
    assert not any("%s" in text for text in plain)


def _plain_msgids(units, msgids):
    # No placeholder became a code: every source is its msgid as it stands.
    assert {unit.source for unit in units.values()} == msgids


def _placeholders_dropped(units, msgids):
    # DOCX has no markup for a placeholder: with DROP it leaves the text; a text without
    # printf or brace placeholders stays as it was.
    sources = {unit.source for unit in units.values()}
    assert not any("%s" in source for source in sources)
    assert {text for text in msgids if "%" not in text and "{" not in text} <= sources


XLIFF_12 = dict(include_tags=True, tag_syntax=TagSyntax.XLIFF_12)
READ = [
    (XLIFF_12, _placeholders_as_ph),
    ({**XLIFF_12, "runtime_placeholders": False}, _plain_msgids),
    # Fluent names none of the catalogue's printf conversions.
    ({**XLIFF_12, "placeholder_syntaxes": (PlaceholderSyntax.FLUENT,)}, _plain_msgids),
    (
        dict(
            include_tags=True,
            tag_syntax=TagSyntax.DOCX,
            unsupported_tags=UnsupportedTagPolicy.DROP,
        ),
        _placeholders_dropped,
    ),
]


@pytest.mark.parametrize("entry", ENTRIES)
@pytest.mark.parametrize(("options", "judge"), READ, ids=["xliff", "runtime", "syntaxes", "drop"])
def test_the_options_reach_the_reader(corpus, bars, entry, options, judge):
    path = corpus / CATALOGUE
    judge(ENTRIES[entry](path, **options), _msgids(path))


def test_unsupported_tags_is_the_callers_at_every_entry(corpus, bars):
    # The default policy refuses a placeholder DOCX markup cannot hold.
    for read in ENTRIES.values():
        with pytest.raises(TagIntegrityError, match="cannot be represented as docx"):
            read(corpus / CATALOGUE, include_tags=True, tag_syntax=TagSyntax.DOCX)


INLINE_CODE = b"""<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
 <file source-language="en" target-language="de" datatype="plaintext" original="a">
  <body>
   <trans-unit id="u1"><source>Save <ph id="1">&lt;br/&gt;</ph> now %s</source></trans-unit>
  </body>
 </file>
</xliff>
"""


@pytest.mark.parametrize("entry", ENTRIES)
@pytest.mark.parametrize("inline", [True, False])
def test_inline_placeholders_reach_the_reader(tmp_path, bars, entry, inline):
    path = tmp_path / "a.xlf"
    path.write_bytes(INLINE_CODE)
    [unit] = ENTRIES[entry](path, runtime_placeholders=False, inline_placeholders=inline).values()
    # The text around the inline code, as lxml reads it; the code becomes a token or nothing.
    source = etree.fromstring(INLINE_CODE).find(".//{*}source")
    around = (source.text, source[0].tail)
    assert unit.source.startswith(around[0]) and unit.source.endswith(around[1])
    assert (unit.source != "".join(around)) is inline


BAD = [
    (dict(include_tags=1), "bool object expected; got int"),
    (dict(tag_syntax=3), "pavix.types.content.TagSyntax object expected; got int"),
    (
        dict(unsupported_tags=None),
        "pavix.types.content.UnsupportedTagPolicy object expected; got None",
    ),
    (dict(runtime_placeholders="yes"), "bool object expected; got str"),
    (dict(inline_placeholders=0), "bool object expected; got int"),
]


@pytest.mark.parametrize("entry", ENTRIES)
@pytest.mark.parametrize(("options", "message"), BAD)
def test_a_bad_option_is_refused_with_one_message_before_anything_is_read(
    tmp_path, entry, options, message
):
    # No file and no suffix, and an empty buffer: detection would fail on them.
    missing = tmp_path / "missing"
    with pytest.raises(TypeError) as refused:
        if entry == "Pavix.parse_bytes":
            Pavix.parse_bytes(b"", **options)
        else:
            ENTRIES[entry](missing, **options)
    if entry not in FACADE:  # the pipeline's checker names the call and the argument
        [option] = options
        message = f"importers.{entry}(): argument '{option}': {message}"
    assert str(refused.value) == message


@pytest.mark.parametrize("entry", ENTRIES)
def test_every_entry_takes_the_enumerations_values(corpus, bars, entry):
    # One checker serves every reading entry: an enumeration's value reads as its member.
    path = corpus / CATALOGUE
    texts = dict(include_tags=True, tag_syntax="xliff-1.2", unsupported_tags="drop")
    members = {**texts, "tag_syntax": TagSyntax.XLIFF_12}
    members["unsupported_tags"] = UnsupportedTagPolicy.DROP
    assert ENTRIES[entry](path, **texts) == ENTRIES[entry](path, **members)
