"""The PO writers' check of Python's two formats against `msgfmt -c` itself, on a generated
table: every conversion ("s", "r", "a", "d", ...) of the "%" format by place and by name, and
brace fields with and without a conversion or a format spec, msgid against msgstr. A writer
refuses exactly the entries msgfmt refuses, whether it writes the catalogue as read or
regenerates an untranslated original with the same translations."""

from __future__ import annotations

import itertools
import re
import subprocess

import pytest
from gettext_judge import refused_entries

import pavix

CONVERSIONS = "sradxfcF"
PERCENT = [(f"%{a} x", f"%{b} y") for a, b in itertools.product(CONVERSIONS, repeat=2)]
PERCENT += [(f"%(n){a} x", f"%(n){b} y") for a, b in itertools.product(CONVERSIONS, repeat=2)]
# A name the msgid lacks, and a tuple for a mapping.
PERCENT += [(f"%(n){a} x", f"%(n){a} y %(x){b}") for a, b in itertools.product("srd", "srad")]
PERCENT += [(f"%(n){a} x", f"%{b} y") for a, b in itertools.product("srd", "srad")]
FIELDS = [
    "{name}",
    "{other}",
    "{name!r}",
    "{0!s}",
    "{0}",
    "{}",
    "{name:>8}",
    "{name:}",
    "{name:{w}}",
    "{name.attr}",
    "{name[0]}",
    "{name:x!r}",
    "{name:10s}",
    "{name} } x",
]
BRACE = list(itertools.product(FIELDS, repeat=2))
# (flag, msgid, msgid_plural, msgstr or forms)
ENTRIES = [("python-format", msgid, "", msgstr) for msgid, msgstr in PERCENT]
ENTRIES += [("python-brace-format", msgid, "", msgstr) for msgid, msgstr in BRACE]
ENTRIES += [
    ("python-brace-format", "{n} file", "{n} files", ["{n} Datei", "{} Dateien"]),
    ("python-brace-format", "{n} file", "{n} files", ["{n} Datei", "{n!r} Dateien"]),
    ("python-brace-format", "{n} file", "{n} files", ["eine Datei", "{n} Dateien"]),
    ("python-format", "%(n)d file", "%(n)d files", ["%(n)d Datei", "%(n)r Dateien"]),
    ("python-format", "%(n)s file", "%(n)s files", ["%(n)s Datei", "%(n)r Dateien"]),
    ("python-format", "%(n)s file", "%(n)s files", ["%(n)s Datei", "%(n)a Dateien"]),
]
HEADER = (
    'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: de\\n"\n'
    '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n'
)


def _catalogue(path, translated):
    """The table as a catalogue, each entry under a context of its number; with `translated`
    False its translations are left empty. Returns the first line of each entry."""
    lines = HEADER.splitlines()
    starts = []
    for number, (flag, msgid, msgid_plural, translation) in enumerate(ENTRIES):
        lines += ["", f"#, {flag}"]
        starts.append(len(lines) + 1)
        lines += [f'msgctxt "{number}"', f'msgid "{msgid}"']
        if msgid_plural:
            lines.append(f'msgid_plural "{msgid_plural}"')
            lines += [
                f'msgstr[{form}] "{text if translated else ""}"'
                for form, text in enumerate(translation)
            ]
        else:
            lines.append(f'msgstr "{translation if translated else ""}"')
    path.write_text("\n".join(lines) + "\n", encoding="utf-8")
    return starts


def _msgfmt_refused(path, starts) -> set[int]:
    """The numbers of the entries `msgfmt -c` reports an error in."""
    checked = subprocess.run(
        ["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True, text=True
    )
    lines = {int(found.group(1)) for found in re.finditer(r":(\d+): (?!warning)", checked.stderr)}
    ends = [*starts[1:], 10**9]
    return {
        number
        for number, (start, end) in enumerate(zip(starts, ends, strict=True))
        if any(start <= line < end for line in lines)
    }


@pytest.mark.parametrize("road", ["write", "regen"])
def test_the_python_formats_are_refused_exactly_where_msgfmt_refuses(road, tmp_path):
    translated = tmp_path / "translated.po"
    starts = _catalogue(translated, True)
    expected = _msgfmt_refused(translated, starts)
    # The table holds both verdicts in each format.
    assert 0 < len(expected) < len(ENTRIES)
    if road == "write":
        document = pavix.parse.po(str(translated), runtime_placeholders=False, progress=False)
        call = lambda output: pavix.parse.write.po(document, str(output))  # noqa: E731
    else:
        original = tmp_path / "original.po"
        _catalogue(original, False)
        document = pavix.parse.po(str(original), runtime_placeholders=False, progress=False)
        filled = pavix.parse.po(str(translated), runtime_placeholders=False, progress=False)
        for unit_id, unit in document.data.items():
            unit.target = filled.data[unit_id].target
        call = lambda output: pavix.parse.write.regen.po(  # noqa: E731
            document, str(original), str(output)
        )
    refused = refused_entries(call, tmp_path / "out.po")
    wrong = sorted(refused ^ expected)
    assert not wrong, [(number, ENTRIES[number], number in expected) for number in wrong]
