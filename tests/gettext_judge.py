"""What gettext's ``msgfmt -c`` makes of a catalogue, what Python's gettext answers for the
catalogue it compiles, and whether an error of a PO writer or regeneration is its refusal of
what msgfmt -c refuses, naming a unit of the document."""

from __future__ import annotations

import gettext
import re
import shutil
import subprocess
from pathlib import Path

import polib
import pytest

# One refusal names the output and lists every unit refused, a line each, then what to do.
REFUSAL = re.compile(
    r'^nothing was written to ".*": msgfmt -c would refuse (\d+) of its translation units:\n', re.S
)
UNIT_LINE = re.compile(
    r'^  translation unit "((?:[^"\\]|\\.)*)"(?: \(msgid .*\))? cannot be written as PO: ',
    re.M,
)
# The escapes of a quoted text in the engine's messages: \u{hex} for a control character.
ESCAPE = re.compile(r"\\(u\{([0-9a-f]+)\}|.)")
ESCAPED = {"0": "\0", "t": "\t", "r": "\r", "n": "\n"}
# The counts ngettext is asked for.
COUNTS = (*range(201), 1000, 10**6)
# What ngettext answers for a message a catalogue lacks, past n == 1: no translation says it.
ABSENT = "\x00absent"


def compiled(po: Path, mo: Path) -> gettext.GNUTranslations | str:
    """gettext's reading of the catalogue msgfmt -c compiles, or why there is none."""
    done = subprocess.run(["msgfmt", "-c", "-o", str(mo), str(po)], capture_output=True)
    if done.returncode != 0:
        return done.stderr.decode(errors="replace")[:500]
    try:
        with mo.open("rb") as stream:
            return gettext.GNUTranslations(stream)
    except (LookupError, ValueError) as error:  # a charset or a rule gettext cannot read
        return f"gettext cannot read it: {error}"


def plural_messages(translations: gettext.GNUTranslations) -> list[str]:
    """The plural messages a compiled catalogue holds (msgctxt, U+0004 and msgid, as gettext
    looks them up)."""
    return [key[0] for key in translations._catalog if isinstance(key, tuple) and key[1] == 0]


def differing(original: gettext.GNUTranslations, written, messages: list[str]) -> list[str]:
    """The messages for which the written catalogue answers some count otherwise."""
    return [
        message
        for message in messages
        if any(
            original.ngettext(message, ABSENT, n) != written.ngettext(message, ABSENT, n)
            for n in COUNTS
        )
    ]


def msgfmt_accepts(path) -> bool:
    if shutil.which("msgfmt") is None:
        pytest.fail("msgfmt is missing: scripts/apt-packages.txt installs gettext")
    checked = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True)
    return checked.returncode == 0


def refused_units(error: BaseException) -> list[str]:
    """The unit ids a PO writer's refusal of what msgfmt -c refuses names, in its order; none
    where the error is another."""
    found = REFUSAL.match(str(error))
    if found is None:
        return []
    units = [unescaped(quoted) for quoted in UNIT_LINE.findall(str(error))]
    assert len(units) == int(found.group(1)), str(error)
    return units


def unescaped(quoted: str) -> str:
    """A text as the engine's messages quote it, without the quotes, read back."""
    return ESCAPE.sub(
        lambda found: chr(int(found[2], 16)) if found[2] else ESCAPED.get(found[1], found[1]),
        quoted,
    )


def refused_entries(write, output: Path) -> set[int]:
    """The numbers of the entries (of units "po-N" and "po-N[k]") that a PO writer's refusal
    of what msgfmt -c refuses names: ``write(output)`` must refuse, and write nothing."""
    with pytest.raises(ValueError) as raised:
        write(output)
    assert not output.exists()
    return {
        int(re.fullmatch(r"po-(\d+)(?:\[\d+\])?", unit).group(1))
        for unit in refused_units(raised.value)
    }


def refused_unit(error: BaseException) -> str | None:
    """The first unit id a PO writer's refusal of what msgfmt -c refuses names, else None."""
    units = refused_units(error)
    return units[0] if units else None


def names_a_unit(error: BaseException, document) -> bool:
    """Whether ``error`` is a refusal of what msgfmt -c refuses whose every unit is one of
    ``document`` (a BaseStructure)."""
    units = refused_units(error)
    return bool(units) and all(unit in document.data for unit in units)


def refused_translations(entries, folder) -> list[tuple[str, str, tuple[str, ...]]]:
    """The (msgid, msgstr, flags) of `entries` that msgfmt -c refuses, each judged as its
    msgid's translation: all in one catalogue polib makes in `folder`, each entry under a
    msgctxt of its own, told apart by the lines msgfmt names."""
    if shutil.which("msgfmt") is None:
        pytest.fail("msgfmt is missing: scripts/apt-packages.txt installs gettext")
    entries = list(dict.fromkeys(entries))
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8"}
    for index, (msgid, msgstr, flags) in enumerate(entries):
        catalogue.append(
            polib.POEntry(msgctxt=str(index), msgid=msgid, msgstr=msgstr, flags=list(flags))
        )
    path = folder / "judged.po"
    catalogue.save(str(path))
    checked = subprocess.run(
        ["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True, text=True
    )
    if checked.returncode == 0:
        return []
    # The line each entry's msgctxt stands on, and the lines msgfmt refuses.
    starts = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("msgctxt "):
            starts.append(number)
    refused = set()
    for found in re.finditer(
        rf"^{re.escape(str(path))}:(\d+):(?:\d+:)? (?!warning)", checked.stderr, re.M
    ):
        line = int(found[1])
        before = [index for index, start in enumerate(starts) if start <= line]
        refused.add(before[-1] if before else 0)
    assert refused, checked.stderr
    return [entries[index] for index in sorted(refused)]
