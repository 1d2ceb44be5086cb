"""A catalogue a CAT tool sends back as XLIFF with the target states it gives translations
that are not done yet, and what each row's catalogue entry must be: the files the tests of
unfinished states read, on the writers' roads and the memory's."""

from __future__ import annotations

import gettext
import subprocess

import polib
from lxml import etree
from translate.convert.xliff2po import xliff2po

import pavix

XLIFF = "urn:oasis:names:tc:xliff:document:1.2"
UNFINISHED = (
    "new",
    "needs-translation",
    "needs-l10n",
    "needs-adaptation",
    "needs-review-translation",
    "needs-review-l10n",
    "needs-review-adaptation",
)

# (target state, the unit's approved, the translation, fuzzy in the catalogue written, whether
# xliff2po agrees). xliff2po reads approved alone: a translation its unit does not approve is
# fuzzy to it whatever the state, so it agrees on the states that are not done and on what
# approved="yes" confirms.
ROWS = [
    *((state, None, f"Traduit {state}", True, True) for state in UNFINISHED),
    ("NEEDS-REVIEW-TRANSLATION", None, "Traduit en capitales", True, True),
    ("needs-review-l10n", "yes", "Confirmé par approved", False, True),
    ("needs-translation", "no", "Non approuvé", True, True),
    ("translated", "yes", "Traduit et approuvé", False, True),
    ("translated", None, "Traduit", False, False),
    ("final", None, "Final", False, False),
    # A state says nothing of a translation still to be made.
    ("needs-translation", None, "", False, True),
]
PLURAL = ("%d file", "%d files", ("%d fichier", "%d fichiers"))


def msgid(number: int) -> str:
    return f"Message {number}"


def catalogue(path) -> None:
    """The original catalogue, made by polib: every row's message translated (the untranslated
    row's left empty), and a translated plural message with a flag of its own."""
    po = polib.POFile()
    po.metadata = {
        "Content-Type": "text/plain; charset=UTF-8",
        "Language": "fr",
        "Plural-Forms": "nplurals=2; plural=(n > 1);",
    }
    for number, (_, _, translation, _, _) in enumerate(ROWS):
        po.append(polib.POEntry(msgid=msgid(number), msgstr=translation and "Avant"))
    one, many, (form0, form1) = PLURAL
    po.append(
        polib.POEntry(
            msgid=one, msgid_plural=many, msgstr_plural={0: form0, 1: form1}, flags=["c-format"]
        )
    )
    po.save(str(path))


def translated_by_a_cat_tool(original, xliff) -> None:
    """The catalogue's XLIFF as write.xliff makes it, with each row's translation, state and
    approval set as a CAT tool leaves them; both forms of the plural message need review."""
    pavix.parse.write.xliff(pavix.parse.po(str(original)), str(xliff))
    tree = etree.parse(str(xliff))
    units = list(tree.iter(f"{{{XLIFF}}}trans-unit"))
    assert len(units) == len(ROWS) + 2
    for unit, (state, approved, translation, _, _) in zip(units, ROWS, strict=False):
        target = unit.find(f"{{{XLIFF}}}target")
        if target is None:
            target = etree.Element(f"{{{XLIFF}}}target")
            unit.find(f"{{{XLIFF}}}source").addnext(target)
        target.text = translation
        target.set("state", state)
        if approved is not None:
            unit.set("approved", approved)
    for unit in units[len(ROWS) :]:
        unit.find(f"{{{XLIFF}}}target").set("state", "needs-review-translation")
    tree.write(str(xliff), xml_declaration=True, encoding="UTF-8")


def toolkit_fuzzy(xliff) -> dict[str, bool]:
    """Which messages of the XLIFF file translate-toolkit's xliff2po makes fuzzy."""
    return {
        unit.source: unit.isfuzzy()
        for unit in xliff2po().convertstore(xliff.read_bytes()).units
        if not unit.isheader()
    }


def compiled(po, mo) -> gettext.GNUTranslations:
    """What gettext answers for the catalogue msgfmt -c compiles (it must accept it)."""
    subprocess.run(["msgfmt", "-c", "-o", str(mo), str(po)], check=True, capture_output=True)
    with open(mo, "rb") as stream:
        return gettext.GNUTranslations(stream)


def judged_rows(output, xliff, mo) -> dict[str, polib.POEntry]:
    """The catalogue `output` made from the `xliff` of translated_by_a_cat_tool, judged row by
    row: polib reads each row's entry fuzzy as the row says, with its translation, xliff2po
    agrees where the row says it does, and gettext answers the translation msgfmt -c compiles
    (into `mo`) only where it is done. Its entries by msgid."""
    toolkit = toolkit_fuzzy(xliff)
    entries = {entry.msgid: entry for entry in polib.pofile(str(output))}
    answers = compiled(output, mo)
    for number, (state, approved, translation, fuzzy, agrees) in enumerate(ROWS):
        row = (state, approved, translation)
        entry = entries[msgid(number)]
        assert (entry.fuzzy, entry.msgstr) == (fuzzy, translation), row
        if agrees:
            assert toolkit[msgid(number)] is fuzzy, row
        done = translation and not fuzzy
        assert answers.gettext(msgid(number)) == (translation if done else msgid(number)), row
    return entries
