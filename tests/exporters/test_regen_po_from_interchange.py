"""PO regeneration from a catalogue that went out as XLIFF or TMX and came back translated:
its units have the converter's ids ("po-3", "po-2[1]"), not the PO reader's, and are found by
the PO identity they carry. polib and msgfmt judge the output."""

import subprocess

import polib
import pytest

import pavix.parse
import pavix.parse.write.regen as regen

CATALOGUE = r"""msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

msgid "Welcome"
msgstr ""

msgctxt "menu"
msgid "Open"
msgstr ""

msgctxt "door"
msgid "Open"
msgstr ""

msgid "Open"
msgstr ""

#, c-format
msgid "%d file"
msgid_plural "%d files"
msgstr[0] ""
msgstr[1] ""
"""

# An entry added at the top after the catalogue went out: the converter's numbers no longer
# match the entries, their identities still do.
SHIFTED = CATALOGUE.replace('msgid "Welcome"', 'msgid "Added later"\nmsgstr ""\n\nmsgid "Welcome"')


def _translated(document) -> None:
    # Each entry's translation names its context, so a swapped entry shows.
    for unit in document.data.values():
        unit.target = f"T:{unit.extensions.get('po_msgctxt', '')}:{unit.source}"


def _exchanged(tmp_path, source, road):
    """The catalogue as the translator hands it back: read from the PO itself, or written as
    XLIFF or TMX and read from there."""
    catalogue = pavix.parse.po(str(source), "en", "de", progress=False, runtime_placeholders=False)
    if road == "po":
        return catalogue
    exchanged = tmp_path / f"messages.{road}"
    getattr(pavix.parse.write, road)(catalogue, str(exchanged))
    return getattr(pavix.parse, road)(str(exchanged), progress=False, runtime_placeholders=False)


@pytest.mark.parametrize("original", [CATALOGUE, SHIFTED], ids=["same", "entry-added"])
@pytest.mark.parametrize("road", ["po", "xliff", "tmx"])
def test_each_entry_gets_its_own_translation_back(tmp_path, road, original):
    source = tmp_path / "messages.po"
    source.write_text(CATALOGUE, encoding="utf-8")
    translated = _exchanged(tmp_path, source, road)
    _translated(translated)
    source.write_text(original, encoding="utf-8")
    output = tmp_path / "out.po"

    regen.po(translated, str(source), str(output), target_locale="de")

    entries = {(entry.msgctxt, entry.msgid): entry for entry in polib.pofile(str(output))}
    for context in ("menu", "door", None):
        assert entries[(context, "Open")].msgstr == f"T:{context or ''}:Open"
    assert entries[(None, "Welcome")].msgstr == "T::Welcome"
    assert entries[(None, "%d file")].msgstr_plural == {0: "T::%d file", 1: "T::%d files"}
    if original is SHIFTED:
        assert entries[(None, "Added later")].msgstr == ""
    subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(output)], check=True)


def test_a_unit_without_a_po_identity_is_asked_by_its_id(tmp_path):
    # A document built by hand carries no PO identity: the reader's ids find its units.
    source = tmp_path / "messages.po"
    source.write_text(CATALOGUE, encoding="utf-8")
    document = pavix.parse.po(str(source), "en", "de", progress=False)
    for unit in document.data.values():
        unit.extensions.clear()
    document.data["Welcome"].target = "by id"
    output = tmp_path / "out.po"

    regen.po(document, str(source), str(output), target_locale="de")

    assert {entry.msgid: entry.msgstr for entry in polib.pofile(str(output))}["Welcome"] == "by id"
