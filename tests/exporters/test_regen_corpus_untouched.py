"""Regeneration of every XLIFF 1.x, PO and TMX file of the shared corpus and its peers
changes only what a translation changed. A document read from the file and left as it was
gives the original's bytes; with every unit translated, the lines that differ (difflib) are
translation lines only: inside `target` (XLIFF) or target-variant `seg` elements (TMX) as
lxml places them, or msgstr fields (PO), and lxml and polib read each new translation."""

from __future__ import annotations

import difflib
import io
import re
from pathlib import Path

import polib
import pytest
from corpus_lookup import PO_SHARDS
from gettext_judge import names_a_unit
from lxml import etree

import pavix.parse
import pavix.parse.write.regen as regen
from pavix.data.structure import TargetData

MARK = "\u2063"  # an invisible separator no corpus file holds
# A printf directive (C, Python's named ones too) or a brace field.
DIRECTIVE = re.compile(
    r"%%|%(?:\([^)]*\))?[-#0 +']*[0-9*]*(?:\.[0-9*]+)?[hlLqjzt]*[a-zA-Z]|\{[^{}]*\}"
)
XML_GROUPS = [("xliff", "xliff"), ("xliff", "peers/xliff"), ("tmx", "tmx")]
READ = {"xliff": pavix.parse.xliff, "tmx": pavix.parse.tmx}
WRITE = {"xliff": regen.xliff, "tmx": regen.tmx}


def _files(corpus: Path, group: str) -> list[Path]:
    return sorted(path for path in (corpus / group).rglob("*") if path.is_file())


def _changed_lines(before: list[str], after: list[str]) -> tuple[set[int], set[int]]:
    """The numbers (from 1) of the original's lines that went and the output's that came."""
    went, came = set(), set()
    matcher = difflib.SequenceMatcher(None, before, after)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            continue
        # Lines the block shares at its ends (a blank line difflib counts as junk) stayed.
        while i1 < i2 and j1 < j2 and before[i1] == after[j1]:
            i1, j1 = i1 + 1, j1 + 1
        while i1 < i2 and j1 < j2 and before[i2 - 1] == after[j2 - 1]:
            i2, j2 = i2 - 1, j2 - 1
        went.update(range(i1 + 1, i2 + 1))
        came.update(range(j1 + 1, j2 + 1))
    return went, came


# ---------------------------------------------------------------------------------------
# XLIFF 1.x and TMX


def _is_xliff_1(path: Path) -> bool:
    try:
        root = etree.parse(str(path)).getroot()
    except etree.XMLSyntaxError:
        return False
    return etree.QName(root).localname == "xliff" and not (
        root.get("version", "").startswith("2") or "2.0" in (etree.QName(root).namespace or "")
    )


def _translation_elements(root, fmt: str, source_locale: str | None):
    if fmt == "xliff":
        return list(root.iter("{*}target", "target"))
    segments = []
    for variant in root.iter("{*}tuv", "tuv"):
        language = variant.get("{http://www.w3.org/XML/1998/namespace}lang") or variant.get("lang")
        if (language or "").lower().replace("_", "-") != (source_locale or "").lower():
            segments.extend(variant.iter("{*}seg", "seg"))
    return segments


def _translation_lines(path: Path, fmt: str, source_locale: str | None) -> set[int]:
    """The lines on which a translation element stands, from its start tag to the line where
    the next element after it starts (lxml's line numbers)."""
    root = etree.parse(str(path)).getroot()
    elements = [element for element in root.iter() if isinstance(element.tag, str)]
    starts = [element.sourceline for element in elements]
    order = {element: at for at, element in enumerate(elements)}
    lines = set()
    for element in _translation_elements(root, fmt, source_locale):
        last = [e for e in element.iter() if isinstance(e.tag, str)][-1]
        following = order[last] + 1
        end = starts[following] if following < len(starts) else 1 << 30
        lines.update(range(element.sourceline, min(end, element.sourceline + 10_000) + 1))
    return lines


def _split(text: str) -> list[str]:
    # Lines as the formats count them: a vertical tab or form feed ends none.
    return io.StringIO(text, newline="").readlines()


def _lines(path: Path) -> list[str]:
    encoding = etree.parse(str(path)).docinfo.encoding or "utf-8"
    return _split(path.read_bytes().decode(encoding))


@pytest.mark.parametrize("fmt, group", XML_GROUPS, ids=[group for _, group in XML_GROUPS])
def test_xml_files_change_only_translation_elements(corpus, tmp_path, fmt, group):
    files = [p for p in _files(corpus, group) if fmt == "tmx" or _is_xliff_1(p)]
    assert files
    checked = 0
    for path in files:
        try:
            document = READ[fmt](str(path), progress=False)
        except ValueError:
            continue  # the reader refuses it: not a regeneration original
        output = tmp_path / path.name
        WRITE[fmt](document, path, output)
        assert output.read_bytes() == path.read_bytes(), path

        locale = document.target_locale
        filled = {}
        for number, (unit_id, unit) in enumerate(document.data.items()):
            filled[unit_id] = f"{MARK}{number}{MARK}"
            if fmt == "tmx":
                unit.targets = {locale: TargetData(text=filled[unit_id])}
            else:
                unit.target, unit.targets = filled[unit_id], {}
        WRITE[fmt](document, path, output)

        went, came = _changed_lines(_lines(path), _lines(output))
        source_locale = (document.source_locale or "").lower()
        assert went <= _translation_lines(path, fmt, source_locale), path
        assert came <= _translation_lines(output, fmt, source_locale), path
        # lxml finds every new translation in a translation element, and each once.
        texts = [
            "".join(element.itertext())
            for element in _translation_elements(
                etree.parse(str(output)).getroot(), fmt, source_locale
            )
        ]
        marks = sorted(int(n) for text in texts for n in re.findall(f"{MARK}(\\d+){MARK}", text))
        assert marks == list(range(len(filled))), path
        checked += 1
    assert checked
    print(f"{fmt} regeneration checked on {checked} of {len(files)} files of {group}")


# ---------------------------------------------------------------------------------------
# PO


def _msgstr_lines(lines: list[str]) -> set[int]:
    """The numbers of the lines of msgstr fields: a msgstr directive and its strings."""
    found, inside = set(), False
    for number, line in enumerate(lines, start=1):
        stripped = line.strip()
        if line.startswith("msgstr"):
            inside = True
        elif not stripped.startswith('"'):
            inside = False
        if inside:
            found.add(number)
    return found


def _read_po(path: Path):
    return pavix.parse.po(
        str(path), progress=False, runtime_placeholders=False, inline_placeholders=False
    )


def _po_lines(path: Path) -> list[str]:
    return _split(path.read_bytes().decode("utf-8"))


def _keeping_line_feeds(unit, text: str) -> str:
    """``text`` beginning and ending with a line feed where the msgid does: msgfmt -c refuses
    a translation that does not, and so does the regeneration."""
    msgid = unit.extensions.get("po_msgid", unit.source)
    return ("\n" if msgid.startswith("\n") else "") + text + ("\n" if msgid.endswith("\n") else "")


@pytest.mark.parametrize("group, shard, shards", PO_SHARDS)
def test_po_catalogues_change_only_msgstr_lines(corpus, tmp_path, group, shard, shards):
    files = [p for p in _files(corpus, group) if p.suffix in (".po", ".pot")][shard::shards]
    assert files
    output = tmp_path / "out.po"
    checked = 0
    for path in files:
        try:
            document = _read_po(path)
        except (ValueError, OSError):
            continue  # the reader refuses it: not a regeneration original
        regen.po(document, path, output)
        assert output.read_bytes() == path.read_bytes(), path

        for number, unit in enumerate(document.data.values()):
            # A format string's translation keeps its directives (the source's): msgfmt -c
            # refuses one without them, and so does the regeneration.
            kept = " ".join(DIRECTIVE.findall(unit.source))
            if "-format" not in unit.extensions.get("flags", ""):
                kept = ""
            unit.target = _keeping_line_feeds(unit, f"{MARK}{number}{MARK}{kept}")
        try:
            regen.po(document, path, output)
        except ValueError as error:
            # What msgfmt -c refuses all the same (a form past nplurals, a one-form language's
            # msgstr[0] without the msgid_plural's arguments), refused naming its unit.
            assert names_a_unit(error, document), error
            continue

        before, after = _po_lines(path), _po_lines(output)
        went, came = _changed_lines(before, after)
        assert went <= _msgstr_lines(before), path
        assert came <= _msgstr_lines(after), path
        try:
            entries = polib.pofile(str(output))
        except OSError:
            with pytest.raises(OSError):
                polib.pofile(str(path))
            continue
        marks = sorted(
            int(n)
            for entry in entries
            if not entry.obsolete
            for text in ([entry.msgstr] if not entry.msgid_plural else entry.msgstr_plural.values())
            for n in re.findall(f"{MARK}(\\d+){MARK}", text)
        )
        assert marks == list(range(len(document.data))), path
        checked += 1
    assert checked
    print(f"PO regeneration checked on {checked} of {len(files)} files of {group}")
