"""How a placeholder is spelled once the README's idiom has written it: a named placeholder as
the source spells it (an old translation's spacing is no number or flag of it), and a date
format's directives each as themselves ("%I%d" is the hour and the day, not printf's "%Id").
The written catalogues are read by polib and judged by a reader of placeholders of the test's
own and by Python's own strftime."""

from __future__ import annotations

import itertools
import time

import polib
import pytest
from arguments import placeholders_as_written
from lxml import etree

import pavix
from pavix.parse import write

SPELLINGS = ["{{ x }}", "{{x}}", "{{x  }}", "{{  x}}"]
# (source spelling, old translation's spelling): the source's is written for every pair.
NAMED = list(itertools.product(SPELLINGS, SPELLINGS))

# (flag, msgid, old msgstr): date formats whose "%I" stands before a conversion letter.
DATES = [
    ("", "%I%d %B", "%d %B"),
    ("", "%Id %B", "%d %B"),
    ("python-format", "%I%p on %d %B", "am %d. %B um %I%p"),
    ("c-format", "%I:%M:%S %p", "%p %I时%M分%S秒"),
    ("", "%I%S, %b %y", "%S %y"),
    # No other directive makes these date formats: "%I" before what no printf can continue.
    ("", "%I %p", "%p, %I"),
    ("", "%I%p", "%p%I"),
]
# A time whose hour, day, minute and second all differ, so that one read as another shows.
MOMENT = time.struct_time((2024, 3, 17, 21, 45, 8, 6, 77, 0))


def _catalogue(path, entries):
    body = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: de\\n"\n'
    for flag, msgid, msgstr in entries:
        flags = f"#, {flag}\n" if flag else ""
        body += f'\n{flags}msgid "{msgid}"\nmsgstr "{msgstr}"\n'
    path.write_text(body, encoding="utf-8")
    return path


def _written(document, original, road, tmp_path):
    """{msgid: msgstr} of what ``road`` wrote, read by polib or lxml."""
    if road == "xliff":
        out = tmp_path / "out.xlf"
        write.xliff(document, out)
        root = etree.parse(str(out)).getroot()
        return {
            unit.find("{*}source").text: unit.find("{*}target").text
            for unit in root.iter("{*}trans-unit")
        }
    out = tmp_path / "out.po"
    if road == "regen":
        write.regen.po(document, original, out)
    else:
        write.po(document, out)
    return {entry.msgid: entry.msgstr for entry in polib.pofile(str(out)) if entry.msgid}


def _idiom(path, edit):
    """The catalogue read, each unit's target set to ``edit(unit)``."""
    document = pavix.parse.po(path, progress=False)
    for unit in document.data.values():
        unit.target = edit(unit)
    return document


ROADS = ["po", "regen", "xliff"]


@pytest.mark.parametrize("road", ROADS)
def test_a_named_placeholder_is_written_as_the_source_spells_it(road, tmp_path):
    entries = [
        ("", f"Max {source} ({n})", f"Höchstens {old} ({n})")
        for n, (source, old) in enumerate(NAMED)
    ]
    path = _catalogue(tmp_path / "in.po", entries)
    document = _idiom(path, lambda unit: "[xx] " + unit.source)
    written = _written(document, path, road, tmp_path)
    for (_, msgid, _), (source, _old) in zip(entries, NAMED, strict=True):
        assert written[msgid] == "[xx] " + msgid
        assert placeholders_as_written(written[msgid]) == [source]


# (the edit, what it must print: from the msgid and the old msgstr): the idiom prints as the
# source does; an edit of the old translation keeps its own directives.
DATE_EDITS = {
    "idiom": (lambda unit: "[xx] " + unit.source, lambda msgid, msgstr: "[xx] " + msgid),
    "edit": (lambda unit: "NEW " + unit.target, lambda msgid, msgstr: "NEW " + msgstr),
}


@pytest.mark.parametrize("edit", sorted(DATE_EDITS))
@pytest.mark.parametrize("road", ROADS)
def test_a_date_format_is_written_with_the_directives_it_stands_for(road, edit, tmp_path):
    change, printed = DATE_EDITS[edit]
    path = _catalogue(tmp_path / "in.po", DATES)
    written = _written(_idiom(path, change), path, road, tmp_path)
    for _, msgid, msgstr in DATES:
        expected = time.strftime(printed(msgid, msgstr), MOMENT)
        assert time.strftime(written[msgid], MOMENT) == expected, msgid


@pytest.mark.parametrize(("flag", "msgid", "_msgstr"), DATES)
def test_every_directive_of_a_date_format_is_protected(flag, msgid, _msgstr, tmp_path):
    path = _catalogue(tmp_path / "in.po", [(flag, msgid, "")])
    (unit,) = pavix.parse.po(path, progress=False).data.values()
    assert "%" not in unit.source
    directives = msgid.count("%")
    assert [unit.source.count(f"{{PAVIX_P{n}}}") for n in range(1, directives + 1)] == [
        1
    ] * directives
