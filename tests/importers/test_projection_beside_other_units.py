"""A unit's projected texts and codes are its own, whatever unit its catalogue holds before it:
the import keeps its scratch from unit to unit (the projected text's storage, a translation's
numbering of its placeholders), and none of it may carry over. Each unit is read once alone
and once after each other unit, on every road of the PO reader."""

from __future__ import annotations

import itertools

import pytest

import pavix.parse as parse
import pavix.stream as stream

HEADER = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'

# (msgid, msgstr): placeholders in both texts, in the source alone, in the translation alone
# (numbered past the source's none), none at all, and a translation that reorders them.
UNITS = [
    ("%s and %d", "%s und %d"),
    ("Hello", "Hallo %d"),
    ("Plain", "Schlicht"),
    ("%d of %s", "%2$s: %1$d"),
    ("{name} left", "{name} ging"),
]

ROADS = {
    "whole file": lambda path: parse.po(path, progress=False).data,
    "whole file with its bar": lambda path: parse.po(path).data,
    "stream": lambda path: dict(stream.po(path).items),
}


def catalogue(tmp_path, name, units):
    path = tmp_path / name
    body = "".join(f'msgid "{msgid}"\nmsgstr "{msgstr}"\n\n' for msgid, msgstr in units)
    path.write_text(HEADER + body, encoding="utf-8")
    return str(path)


def seen(unit):
    """What a caller reads of an imported unit: its texts and their codes."""
    return unit.source, unit.target, unit.tags


@pytest.mark.parametrize("road", list(ROADS))
def test_a_unit_reads_the_same_after_any_other(tmp_path, road):
    read = ROADS[road]
    alone = {
        msgid: seen(read(catalogue(tmp_path, f"alone{i}.po", [unit]))[msgid])
        for i, unit in enumerate(UNITS)
        for msgid in [unit[0]]
    }
    for i, (before, unit) in enumerate(itertools.permutations(UNITS, 2)):
        after = read(catalogue(tmp_path, f"pair{i}.po", [before, unit]))
        assert seen(after[unit[0]]) == alone[unit[0]], (before, unit)
