"""Catalogues whose C format strings take a "*" width or precision, from the corpus and from
the machine: read and written back as they are, through the README's idiom, and with two
placeholders of a translation swapped. Each output is accepted by `msgfmt -c`, a swapped
translation binding its arguments as before (read by the test's own reader); a refused unit
is one whose same edit, made with polib on the text as read, `msgfmt -c` refuses too."""

from __future__ import annotations

import re
import subprocess

import polib
import pytest
from gettext_judge import msgfmt_accepts, refused_units
from placeholder_roundtrips.conftest import po_catalogues
from placeholder_roundtrips.test_moved_arguments import PRINTF, TOKEN, printf_directives

import pavix
from pavix.parse import write

STAR = re.compile(r"%(?:[1-9][0-9]*\$)?[-+ #0']*(?:\*|[0-9]*\.\*)")
EDITS = ["as read", "idiom", "swap"]


def _c_string(entry) -> bool:
    """Whether the entry is a C format string: flagged so, or flagged as no format at all (a
    reader detects its placeholders)."""
    formats = [flag for flag in entry.flags if flag.endswith("-format")]
    return "c-format" in formats or not formats


def _star_catalogues(paths) -> list:
    found = []
    for path in paths:
        try:
            entries = polib.pofile(str(path))
        except (OSError, ValueError, UnicodeDecodeError):
            continue
        if any(_c_string(entry) and STAR.search(entry.msgid) for entry in entries):
            found.append(path)
    return found


def _forms(path):
    """(entry, form) of each unit, in the order the reader gives units: form None for a
    singular message."""
    forms = []
    for entry in polib.pofile(str(path)):
        if entry.obsolete:
            continue
        if entry.msgid_plural:
            forms += [(entry, form) for form in sorted(entry.msgstr_plural)]
        else:
            forms.append((entry, None))
    return forms


def _msgstr(entry, form):
    return entry.msgstr if form is None else entry.msgstr_plural[form]


def _set_msgstr(entry, form, text):
    if form is None:
        entry.msgstr = text
    else:
        entry.msgstr_plural[form] = text


def _swapped_directives(text):
    """The text with its first two printf directives exchanged, as a translator would."""
    found = [match for match in PRINTF.finditer(text) if match.group("conversion") != "%"]
    first, second = found[0], found[1]
    return (
        text[: first.start()]
        + second.group()
        + text[first.end() : second.start()]
        + first.group()
        + text[second.end() :]
    )


def _edits(document, path, edit):
    """{unit id: (the target pavix is given, the msgstr the same edit gives as polib reads the
    catalogue)} of the units `edit` changes."""
    forms = _forms(path)
    if len(forms) != len(document.data):
        return None
    changes = {}
    for (unit_id, unit), (entry, form) in zip(document.data.items(), forms, strict=True):
        if edit == "idiom":
            if unit.source and STAR.search(_msgstr(entry, form) or entry.msgid):
                changes[unit_id] = (
                    "[xx] " + unit.source,
                    "[xx] " + (entry.msgid_plural if form else entry.msgid),
                )
        elif edit == "swap" and _c_string(entry) and unit.target:
            tokens = TOKEN.findall(unit.target)
            text = _msgstr(entry, form)
            directives = [m for m in PRINTF.finditer(text) if m.group("conversion") != "%"]
            if len(tokens) < 2 or len(directives) != len(tokens) or not STAR.search(text):
                continue
            first, second = tokens[0], tokens[1]
            target = unit.target.replace(first, "\0").replace(second, first).replace("\0", second)
            changes[unit_id] = (target, _swapped_directives(text))
    return changes


def _msgfmt_refuses_alone(path, unit_index, text, tmp_path) -> bool:
    """Whether msgfmt -c refuses the catalogue's header and the one entry of the unit, its
    form given `text`, as polib writes them."""
    catalogue = polib.pofile(str(path))
    entry, form = _forms(path)[unit_index]
    _set_msgstr(entry, form, text)
    alone = polib.POFile()
    alone.metadata = catalogue.metadata
    alone.append(entry)
    alone.save(str(tmp_path / "alone.po"))
    return not msgfmt_accepts(tmp_path / "alone.po")


def _judge(path, edit, tmp_path):
    document = pavix.parse.po(str(path), progress=False)
    changes = _edits(document, path, edit)
    if changes is None or (edit != "as read" and not changes):
        return 0
    for unit_id, (target, _) in changes.items():
        document.data[unit_id].target = target
    output = tmp_path / "out.po"
    try:
        write.po(document, str(output))
    except ValueError as error:
        units = refused_units(error)
        assert units, str(error)[:300]
        ids = list(document.data)
        for unit_id in units:
            text = changes[unit_id][1] if unit_id in changes else None
            if text is None:
                entry, form = _forms(path)[ids.index(unit_id)]
                text = _msgstr(entry, form)
            assert _msgfmt_refuses_alone(path, ids.index(unit_id), text, tmp_path), (
                path.name,
                edit,
                unit_id,
            )
        return 1
    checked = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(output)], capture_output=True)
    assert checked.returncode == 0, (path.name, edit, checked.stderr.decode()[:400])
    if edit == "swap":
        written = {
            (entry.msgid, entry.msgctxt, form): _msgstr(entry, form)
            for entry, form in _forms(output)
        }
        for entry, form in _forms(path):
            text = _msgstr(entry, form)
            now = written.get((entry.msgid, entry.msgctxt, form))
            if now is not None and now != text:
                # Each directive keeps its arguments where the swap put it.
                expected = printf_directives(text)
                expected[0], expected[1] = expected[1], expected[0]
                assert printf_directives(now) == expected, (path.name, text, now)
    return 1


@pytest.mark.parametrize("edit", EDITS)
def test_corpus_catalogues_with_a_star_argument(corpus, edit, tmp_path):
    paths = _star_catalogues(po_catalogues(corpus))
    assert paths
    judged = sum(_judge(path, edit, tmp_path) for path in paths)
    # The corpus's "*" placeholders stand alone in their messages: none to swap.
    assert judged or edit == "swap"


@pytest.mark.parametrize("edit", EDITS)
def test_installed_catalogues_with_a_star_argument(installed_catalogues, edit, tmp_path):
    paths = _star_catalogues(installed_catalogues)
    # Every part of the machine's catalogues holds some (coreutils and bash among them).
    assert paths
    judged = sum(_judge(path, edit, tmp_path) for path in paths)
    # Each is judged as read and through the idiom; some have two placeholders to swap.
    assert judged == len(paths) if edit != "swap" else judged
