"""What gettext's ``msgfmt -c`` makes of a catalogue, and whether an error of a PO writer or
regeneration is its refusal of what msgfmt -c refuses, naming a unit of the document."""

from __future__ import annotations

import re
import shutil
import subprocess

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
    units = []
    for quoted in UNIT_LINE.findall(str(error)):
        units.append(
            ESCAPE.sub(
                lambda found: (
                    chr(int(found[2], 16)) if found[2] else ESCAPED.get(found[1], found[1])
                ),
                quoted,
            )
        )
    assert len(units) == int(found.group(1)), str(error)
    return units


def refused_unit(error: BaseException) -> str | None:
    """The first unit id a PO writer's refusal of what msgfmt -c refuses names, else None."""
    units = refused_units(error)
    return units[0] if units else None


def names_a_unit(error: BaseException, document) -> bool:
    """Whether ``error`` is a refusal of what msgfmt -c refuses whose every unit is one of
    ``document`` (a BaseStructure)."""
    units = refused_units(error)
    return bool(units) and all(unit in document.data for unit in units)
