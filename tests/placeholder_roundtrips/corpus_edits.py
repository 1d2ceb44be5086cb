"""What the corpus tests of placeholder meaning read and judge: the README's idiom applied to a
document's units with placeholders, and the texts an outside reader (polib, lxml, csv, json,
openpyxl) finds in what the writers and regenerations made of it."""

from __future__ import annotations

import csv
import json
import re
from collections import Counter
from pathlib import Path

import openpyxl
import polib
from arguments import reading
from gettext_judge import refused_unit
from lxml import etree

MARK = "[xx] "
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
# Elements of XLIFF and TMX whose content is an inline code's data, not text.
CODE_DATA = {"bpt", "ept", "ph", "it", "ut", "sub"}


def has_placeholders(unit) -> bool:
    """Whether the unit's source holds a runtime placeholder, as the reader projected it."""
    tags = unit.tags
    return tags is not None and any(
        entry.attributes.get("pavix.placeholder.kind") == "runtime"
        for entry in tags.source_tag_map.values()
    )


def marked(source: str) -> str:
    """The README's "[xx] " + source, the mark after any leading line feeds: a PO writer
    refuses a msgstr that begins otherwise than its msgid, as msgfmt does."""
    body = source.lstrip("\n")
    return source[: len(source) - len(body)] + MARK + body


def edit(document) -> int:
    """The README's idiom on every unit with placeholders; returns how many were edited."""
    edited = 0
    for unit in document.data.values():
        if has_placeholders(unit):
            unit.target = marked(unit.source)
            edited += 1
    return edited


def means_marked_source(target: str, source: str) -> bool:
    """Whether `target` is the marked `source`, its placeholders read as they mean."""
    return target == marked(source) or reading(target) == reading(marked(source))


def is_marked(text: str | None) -> bool:
    return bool(text) and text.lstrip("\n").startswith(MARK)


# ---------------------------------------------------------------------------------------
# PO


def po_forms(entry) -> list[tuple[str, str]]:
    """(source, translation) of each form of an entry: msgid for the first, msgid_plural for
    the others."""
    if not entry.msgid_plural:
        return [(entry.msgid, entry.msgstr)]
    return [
        (entry.msgid if index == 0 else entry.msgid_plural, text)
        for index, text in sorted(entry.msgstr_plural.items())
    ]


def po_translations(path: Path, counted_forms_only: bool = False) -> dict[tuple, str]:
    """{(context, msgid, form): translation} of a catalogue's live entries; with
    `counted_forms_only`, only the plural forms its header's rule counts (a writer leaves the
    others out)."""
    catalogue = polib.pofile(str(path))
    count = re.search(r"nplurals\s*=\s*([0-9]+)", catalogue.metadata.get("Plural-Forms", ""))
    forms = int(count.group(1)) if counted_forms_only and count else None
    return {
        (entry.msgctxt, entry.msgid, index): text
        for entry in catalogue
        if entry.msgid and not entry.obsolete
        for index, (_source, text) in enumerate(po_forms(entry)[:forms])
    }


def judge_po(path: Path) -> tuple[list, Counter]:
    """The edited forms of a written catalogue that do not mean "[xx] " + their source, and
    the forms as polib reads them, by (context, msgid, form) and text, of those left alone."""
    wrong, left = [], Counter()
    for entry in polib.pofile(str(path)):
        if not entry.msgid or entry.obsolete:
            continue
        for index, (source, text) in enumerate(po_forms(entry)):
            if is_marked(text):
                if not means_marked_source(text, source):
                    wrong.append((source, text))
            elif text:
                left[(entry.msgctxt, entry.msgid, index, text)] += 1
    return wrong, left


# ---------------------------------------------------------------------------------------
# XLIFF and TMX


def visible_text(element) -> str:
    """The element's text as a reader sees it: inline codes' data left out, their tails kept."""
    parts = [element.text or ""]
    for child in element:
        if isinstance(child.tag, str) and etree.QName(child).localname not in CODE_DATA:
            parts.append(visible_text(child))
        parts.append(child.tail or "")
    return "".join(parts)


def xml_units(path: Path) -> list[tuple[str, dict[str, object]]]:
    """Each unit of an XLIFF (1.x or 2) or TMX file, in file order: its source text and its
    translations by language (the target elements themselves)."""
    root = etree.parse(str(path)).getroot()
    units = []
    if etree.QName(root).localname == "tmx":
        source_language = (root.find("header").get("srclang") or "").lower()
        for tu in root.iter("tu"):
            segments = {
                (tuv.get(XML_LANG) or "").lower(): tuv.find("seg")
                for tuv in tu.iter("tuv")
                if tuv.find("seg") is not None
            }
            source = segments.pop(source_language, None)
            if source is not None:
                units.append((visible_text(source), segments))
        return units
    for unit in root.iter("{*}trans-unit", "{*}segment"):
        source = unit.find("{*}source")
        if source is None:
            continue
        target = unit.find("{*}target")
        units.append((visible_text(source), {} if target is None else {"": target}))
    return units


def judge_xml(path: Path) -> tuple[list, Counter]:
    """The edited translations of a written XLIFF or TMX file that do not mean "[xx] " + their
    source, and the (source, language, text) of those left alone."""
    wrong, left = [], Counter()
    for source, targets in xml_units(path):
        for language, element in targets.items():
            text = visible_text(element)
            if is_marked(text):
                if not means_marked_source(text, source):
                    wrong.append((source, text))
            elif text:
                left[(source, language, text)] += 1
    return wrong, left


def same_elements(original: Path, regenerated: Path) -> list:
    """The translations of a regenerated XLIFF or TMX file that are neither edited ones nor the
    original's element byte for byte (lxml's serialisation), unit by unit in file order."""
    different = []
    before, after = xml_units(original), xml_units(regenerated)
    assert len(before) == len(after), regenerated
    for (source, old), (_, new) in zip(before, after, strict=True):
        for language, element in new.items():
            if is_marked(visible_text(element)):
                continue
            kept = old.get(language)
            if kept is None or etree.tostring(kept) != etree.tostring(element):
                different.append((source, language, etree.tostring(element)))
    return different


# ---------------------------------------------------------------------------------------
# Sheets and JSON i18n


def judge_csv(path: Path) -> tuple[list, dict[str, str]]:
    """The rows whose target does not mean "[xx] " + their source, and every row's target."""
    with open(path, newline="", encoding="utf-8") as handle:
        rows = list(csv.DictReader(handle))
    wrong = [
        (row["source"], row["target"])
        for row in rows
        if not means_marked_source(row["target"], row["source"])
    ]
    return wrong, {row["id"]: row["target"] for row in rows}


def json_texts(path: Path) -> dict[str, str]:
    with open(path, encoding="utf-8") as handle:
        return json.load(handle)


def workbook_rows(path: Path) -> list[list]:
    """The rows of a workbook's first sheet as openpyxl reads them, the header first."""
    book = openpyxl.load_workbook(path, read_only=True)
    try:
        return [list(row) for row in book.worksheets[0].iter_rows(values_only=True)]
    finally:
        book.close()


def judge_xlsx(path: Path) -> list:
    header, *rows = workbook_rows(path)
    source, target = header.index("source"), header.index("target")
    return [
        (row[source], row[target])
        for row in rows
        if not means_marked_source(row[target] or "", row[source] or "")
    ]


def refusal_names_a_unit(error: ValueError) -> bool:
    """A writer's refusal of a moved placeholder that cannot name its argument, naming the
    output and the unit and saying what to do, or a PO writer's of what msgfmt -c refuses (a
    plural form whose source lacks the arguments its form must take), naming it: the only
    refusals the idiom may meet."""
    moved = r'^nothing was written to .*: unit ".*", target.*: .*cannot name it: keep such '
    return re.match(moved, str(error), re.S) is not None or refused_unit(error) is not None
