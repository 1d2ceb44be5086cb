"""A catalogue's entry goes to a translator as XLIFF (its fuzzy flag stored beside the target)
and comes back: what the translator said of the target (approved="yes", a state that says
the translation is done) decides whether the catalogue written from the file marks the entry
fuzzy, over the flag the catalogue's XLIFF form stored. Judged by translate-toolkit's
xliff2po, by polib reading the written catalogue and by what gettext answers once msgfmt -c
compiled it (a fuzzy entry is left out of the compiled catalogue)."""

from __future__ import annotations

import gettext
import subprocess

import polib
import pytest
from lxml import etree
from translate.convert.xliff2po import xliff2po

import pavix
from pavix.parsers.interchange import convert_native_path

XLIFF = "urn:oasis:names:tc:xliff:document:1.2"
FLAGS = "fuzzy, c-format"

# (target state, the unit's approved, the stored flags, fuzzy in the catalogue written).
# "toolkit": xliff2po gives the same answer. It reads approved alone, so a translation whose
# unit does not say approved="yes" is fuzzy to it whatever its state; pavix reads the state
# too: translated, final and signed-off are done, a state that says the translation is not
# done makes it fuzzy by itself, and the stored flags make fuzzy what no state confirms.
ROWS = [
    ("needs-translation", None, FLAGS, True, "toolkit"),
    ("needs-review-translation", None, FLAGS, True, "toolkit"),
    ("new", "no", FLAGS, True, "toolkit"),
    (None, None, FLAGS, True, "toolkit"),
    ("x-custom", None, FLAGS, True, "toolkit"),
    ("needs-translation", "yes", FLAGS, False, "toolkit"),
    ("needs-review-l10n", "yes", FLAGS, False, "toolkit"),
    (None, "yes", FLAGS, False, "toolkit"),
    ("translated", "yes", FLAGS, False, "toolkit"),
    ("final", "yes", None, False, "toolkit"),
    ("translated", None, FLAGS, False, ""),
    ("final", None, FLAGS, False, ""),
    ("signed-off", "no", FLAGS, False, ""),
    ("TRANSLATED", None, FLAGS, False, ""),
    ("needs-translation", None, None, True, "toolkit"),
    ("translated", None, "c-format", False, ""),
]


def xliff_of(rows) -> bytes:
    """One trans-unit per row, as the catalogue's XLIFF form writes an entry (its msgid and
    flags as contexts), with the row's state and approval."""
    root = etree.Element(f"{{{XLIFF}}}xliff", version="1.2", nsmap={None: XLIFF})
    file = etree.SubElement(
        root,
        f"{{{XLIFF}}}file",
        original="messages.po",
        datatype="po",
        **{"source-language": "en", "target-language": "fr"},
    )
    body = etree.SubElement(file, f"{{{XLIFF}}}body")
    for number, (state, approved, flags, _fuzzy, _toolkit) in enumerate(rows):
        unit = etree.SubElement(body, f"{{{XLIFF}}}trans-unit", id=f"po-{number}")
        if approved is not None:
            unit.set("approved", approved)
        etree.SubElement(unit, f"{{{XLIFF}}}source").text = f"Delete {number} %d files"
        target = etree.SubElement(unit, f"{{{XLIFF}}}target")
        target.text = f"Effacer {number} %d fichiers"
        if state is not None:
            target.set("state", state)
        group = etree.SubElement(unit, f"{{{XLIFF}}}context-group", name="pavix-gettext")
        context = etree.SubElement(group, f"{{{XLIFF}}}context")
        context.set("context-type", "x-po-msgid")
        context.text = f"Delete {number} %d files"
        if flags is not None:
            context = etree.SubElement(group, f"{{{XLIFF}}}context")
            context.set("context-type", "x-po-flags")
            context.text = flags
    return etree.tostring(root, xml_declaration=True, encoding="UTF-8")


ROADS = {
    "document": lambda path, out: pavix.parse.write.po(pavix.parse.xliff(path), out),
    "stream": lambda path, out: pavix.parse.write.po(pavix.stream.xliff(path), out),
    # The native conversion of the file straight to PO, without a unit object.
    "converted": lambda path, out: convert_native_path(path, out, "xliff", "po"),
}


@pytest.mark.parametrize("road", ROADS)
def test_status_table_through_the_catalogue_written(tmp_path, road):
    source = tmp_path / "messages.xlf"
    source.write_bytes(xliff_of(ROWS))
    written = tmp_path / "messages.po"
    ROADS[road](str(source), str(written))

    entries = {entry.msgid: entry for entry in polib.pofile(str(written))}
    toolkit = {
        unit.source: unit.isfuzzy()
        for unit in xliff2po().convertstore(source.read_bytes()).units
        if not unit.isheader()
    }
    compiled = tmp_path / "messages.mo"
    subprocess.run(["msgfmt", "-c", "-o", str(compiled), str(written)], check=True)
    with compiled.open("rb") as mo:
        answers = gettext.GNUTranslations(mo)
    for number, (state, approved, flags, fuzzy, agrees) in enumerate(ROWS):
        msgid = f"Delete {number} %d files"
        row = (state, approved, flags)
        assert entries[msgid].fuzzy is fuzzy, row
        # The other flags stay as stored.
        assert ("c-format" in entries[msgid].flags) is (flags is not None), row
        if agrees:
            assert toolkit[msgid] is fuzzy, row
        expected = msgid if fuzzy else f"Effacer {number} %d fichiers"
        assert answers.gettext(msgid) == expected, row


def test_confirmed_entry_reaches_the_catalogue_by_write_not_regeneration(tmp_path):
    # The README's road: a catalogue to XLIFF, the translator's confirmation, back to PO.
    catalogue = tmp_path / "messages.po"
    catalogue.write_text(
        'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: fr\\n"\n\n'
        '#, fuzzy, c-format\nmsgid "Delete %d files"\nmsgstr "Efacer %d fichiers"\n',
        encoding="utf-8",
    )
    xliff = tmp_path / "messages.xlf"
    pavix.parse.write.xliff(pavix.parse.po(str(catalogue)), str(xliff))
    tree = etree.parse(str(xliff))
    (unit,) = tree.iter(f"{{{XLIFF}}}trans-unit")
    unit.set("approved", "yes")
    unit.find(f"{{{XLIFF}}}target").text = "Effacer %d fichiers"
    tree.write(str(xliff), xml_declaration=True, encoding="UTF-8")

    written = tmp_path / "messages.written.po"
    pavix.parse.write.po(pavix.parse.xliff(str(xliff)), str(written))
    (entry,) = polib.pofile(str(written))
    assert (entry.fuzzy, entry.flags, entry.msgstr) == (False, ["c-format"], "Effacer %d fichiers")

    # Regeneration changes the translation lines only: the flags line stays as it was.
    regenerated = tmp_path / "messages.regenerated.po"
    pavix.parse.write.regen.po(pavix.parse.xliff(str(xliff)), str(catalogue), str(regenerated))
    (entry,) = polib.pofile(str(regenerated))
    assert (entry.fuzzy, entry.msgstr) == (True, "Effacer %d fichiers")
