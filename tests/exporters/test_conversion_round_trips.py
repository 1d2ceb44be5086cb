"""Conversions there and back over the corpus catalogues: PO -> TMX -> PO, PO -> XLIFF -> PO,
XLIFF -> TMX -> PO and TMX -> XLIFF -> TMX, each step through the public reader and writer.
The first and the last file are read by outside tools (polib, lxml): every entry's context,
source, plural source and translations come back, except what the README's ledger of what
each format cannot carry lists: plural forms beyond a header's nplurals, obsolete entries, a
source-language translation, a repeated message told apart by its unit id, an XLIFF domain
header that TMX holds as a unit, texts XML 1.0 cannot carry (refused, naming the unit)."""

from __future__ import annotations

import collections
import copy
import re
from pathlib import Path

import polib
import pytest
from gettext_judge import msgfmt_accepts, refused_unit
from lxml import etree

import pavix.parse
from pavix.parse import write

SUFFIX = {"po": "po", "tmx": "tmx", "xliff": "xlf"}
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
NO_LOCALE = "set the document's target_locale"


def local(element) -> str:
    return etree.QName(element).localname if isinstance(element.tag, str) else ""


def children(element, name: str) -> list:
    return [child for child in element if local(child) == name]


def text_of(element) -> str:
    return "" if element is None else "".join(element.itertext())


# An entry as the outside tools read it: (context, source, plural source, translations).
def po_entries(path: Path) -> collections.Counter:
    """A catalogue's live entries; a plural entry keeps the forms its header's nplurals
    counts (forms beyond them are ledgered), trailing empty forms aside."""
    catalogue = polib.pofile(str(path))
    rule = re.search(r"nplurals\s*=\s*(\d+)", catalogue.metadata.get("Plural-Forms", ""))
    forms_kept = int(rule.group(1)) if rule else None
    found: collections.Counter = collections.Counter()
    for entry in catalogue:
        if entry.obsolete or (entry.msgid == "" and entry.msgctxt is None):
            continue  # the header
        if entry.msgid_plural:
            forms = tuple(entry.msgstr_plural[index] for index in sorted(entry.msgstr_plural))
            forms = forms[:forms_kept] if forms_kept else forms
            while len(forms) > 1 and forms[-1] == "":
                forms = forms[:-1]  # the writer pads missing forms with empty ones
        else:
            forms = (entry.msgstr,)
        translated = forms if any(forms) else ()
        found[(entry.msgctxt, entry.msgid, entry.msgid_plural or None, translated)] += 1
    return found


def xliff_entries(path: Path) -> collections.Counter:
    """Trans-units (XLIFF 1.x) or segmented units (2.0); a gettext plural group is one entry
    whose first two sources are the singular and plural."""
    root = etree.parse(str(path)).getroot()
    found: collections.Counter = collections.Counter()
    for element in root.iter():
        name = local(element)
        if name == "group" and element.get("restype") == "x-gettext-plurals":
            units = children(element, "trans-unit")
            sources = [text_of(children(unit, "source")[0]) for unit in units]
            forms = tuple(text_of(next(iter(children(unit, "target")), None)) for unit in units)
            translated = forms if any(forms) else ()
            found[(None, sources[0], sources[1] if len(sources) > 1 else None, translated)] += 1
        elif name == "trans-unit":
            parent = element.getparent()
            if parent is not None and parent.get("restype") == "x-gettext-plurals":
                continue
            if element.get("restype") == "x-gettext-domain-header":
                continue
            source = text_of(children(element, "source")[0])
            target = text_of(next(iter(children(element, "target")), None))
            found[(None, source, None, (target,) if target else ())] += 1
        elif name == "segment":  # XLIFF 2.0: each segment is a unit of its own
            source = text_of(children(element, "source")[0])
            target = text_of(next(iter(children(element, "target")), None))
            found[(None, source, None, (target,) if target else ())] += 1
    return found


def tmx_entries(path: Path) -> collections.Counter:
    root = etree.parse(str(path)).getroot()
    source_language = root.find("header").get("srclang", "").lower()
    found: collections.Counter = collections.Counter()
    for tu in root.iter("tu"):
        props = {prop.get("type"): prop.text or "" for prop in tu.findall("prop")}
        variants = tu.findall("tuv")
        source = next(
            (v for v in variants if v.get(XML_LANG, "").lower() == source_language), variants[0]
        )
        targets = tuple(text_of(v.find("seg")) for v in variants if v is not source)
        context = props.get("x-context")
        found[(context, text_of(source.find("seg")), None, tuple(t for t in targets if t))] += 1
    return found


ORACLES = {"po": po_entries, "xliff": xliff_entries, "tmx": tmx_entries}


def corpus_files(corpus: Path, kind: str) -> list[Path]:
    files = sorted((corpus / kind).iterdir())
    if kind == "po":
        files += sorted((corpus / "peers" / "po").glob("*/*.po"))
    if kind == "xliff":
        files += sorted((corpus / "peers" / "xliff").glob("**/*.xlf*"))
    return files


def header_language(document) -> str:
    """The Language of a gettext domain header unit, else a made-up locale."""
    for unit in document.data.values():
        if unit.extensions.get("xliff_restype") == "x-gettext-domain-header":
            for line in (unit.target or unit.source).splitlines():
                if line.startswith("Language:") and line[9:].strip():
                    return line[9:].strip()
    return "xx"


def write_as(kind: str, document, path: Path) -> None:
    try:
        getattr(write, kind)(document, str(path))
    except ValueError as error:
        if kind != "tmx" or NO_LOCALE not in str(error):
            raise
        # A translation with no language is refused, not dropped: give the document one.
        document = copy.copy(document)
        document.target_locale = header_language(document)
        getattr(write, kind)(document, str(path))


def same_language(document) -> bool:
    """A translation into the source's own language: TMX reads it back as a second source."""
    target = document.target_locale or ""
    return target.lower() == (document.source_locale or "").lower()


def domain_headers(path: Path) -> collections.Counter:
    """An XLIFF gettext domain header is an ordinary unit in TMX: written as PO from there it
    is an entry."""
    found: collections.Counter = collections.Counter()
    for element in etree.parse(str(path)).getroot().iter():
        if local(element) == "trans-unit" and (element.get("restype") == "x-gettext-domain-header"):
            source = text_of(children(element, "source")[0])
            target = text_of(next(iter(children(element, "target")), None))
            found[(None, source, None, (target,) if target else ())] += 1
    return found


def unmatched(expected: collections.Counter, found: collections.Counter):
    """What is lost and gained once a message repeating another's context and source (an
    empty source repeats the header's) is matched with the entry that came back under its
    unit id as context."""
    lost, gained = expected - found, found - expected
    for entry in list(lost.elements()):
        if entry[0] is not None:
            continue
        twin = next((g for g in gained if g[1:] == entry[1:] and gained[g] > 0), None)
        if twin is not None:
            lost[entry] -= 1
            gained[twin] -= 1
    return +lost, +gained


PAIRS = [
    ("po", "tmx", "po"),
    ("po", "xliff", "po"),
    ("xliff", "tmx", "po"),
    ("tmx", "xliff", "tmx"),
]
# The large catalogue folder is checked in this many parts, shared out among test workers.
SHARDS = {"po": 8}
CASES = [
    pytest.param(*pair, shard, SHARDS.get(pair[0], 1), id=f"{'-'.join(pair)}-{shard}")
    for pair in PAIRS
    for shard in range(SHARDS.get(pair[0], 1))
]


@pytest.mark.parametrize(("first", "middle", "last", "shard", "shards"), CASES)
def test_a_conversion_there_and_back_keeps_every_entry(
    corpus, tmp_path, first, middle, last, shard, shards
):
    problems, entries, files = [], 0, 0
    for number, path in enumerate(corpus_files(corpus, first)[shard::shards]):
        try:
            expected = ORACLES[first](path)
            document = getattr(pavix.parse, first)(str(path))
        except Exception:  # noqa: BLE001 - files a reader refuses are the readers' tests' business
            continue
        if len(document.target_locales or ()) > 1 or same_language(document):
            continue  # one catalogue per locale; a source-language translation is ledgered
        between = tmp_path / f"{number}.{SUFFIX[middle]}"
        back = tmp_path / f"{number}.back.{SUFFIX[last]}"
        try:
            write_as(middle, document, between)
            write_as(last, getattr(pavix.parse, middle)(str(between)), back)
        except ValueError as error:
            # Refused, naming the unit: a text XML 1.0 cannot hold, or what msgfmt -c refuses
            # in a catalogue it refuses as it stands.
            refused = "not permitted in XML 1.0" in str(error) or (
                first == "po" and refused_unit(error) is not None and not msgfmt_accepts(path)
            )
            if not refused:
                problems.append(f"{path.name}: {error}"[:300])
            continue
        if first == "xliff" and middle == "tmx":
            expected += domain_headers(path)
        lost, gained = unmatched(expected, ORACLES[last](back))
        files += 1
        entries += sum(expected.values())
        if lost or gained:
            problems.append(
                f"{path.name}: lost {list(lost.items())[:2]} gained {list(gained.items())[:2]}"[
                    :600
                ]
            )
    assert files and entries
    assert problems == [], f"{len(problems)} files:\n" + "\n".join(problems[:20])
