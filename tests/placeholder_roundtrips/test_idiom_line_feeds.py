"""The README's idiom on the corpus's catalogues whose msgids begin or end with a line feed:
"[xx] " + the source is refused, by the writer and by regeneration, with one error that names
the output, lists every unit msgfmt -c would refuse (msgfmt itself, run on the same edit made
by polib, is the judge) and says what to do; the mark put after a leading line feed, as the
README shows, leaves msgfmt -c no line feed to refuse: it is written, or refused for the
catalogue's other faults only."""

from __future__ import annotations

import ast
import contextlib
import re
import subprocess
from bisect import bisect_right

import polib
import pytest
from corpus_edits import MARK, marked

import pavix
from pavix.parse import write

# msgfmt -c: "<file>:<line>: 'msgid' and 'msgstr' entries do not both begin with '\n'"
MSGFMT_LINE_FEED = re.compile(r"^.*:(?P<line>\d+): .* do not both (?:begin|end) with '\\n'$")
# Any fault msgfmt -c finds in an entry (its warnings aside).
MSGFMT_FAULT = re.compile(r"^[^:]*:(?P<line>\d+): (?!warning:)")
# One unit of the refusal: its id, and its msgid where the id is another text.
REFUSED_UNIT = re.compile(
    r'^  translation unit (?P<id>".*?(?<!\\)")(?: \(msgid (?P<msgid>".*")\))? cannot be written'
)
REMEDY = "A translation must begin and end with a line feed where its msgid does"


def _line_feed_edges(path) -> bool:
    """Whether a live msgid of the catalogue begins or ends with a line feed (false for a
    catalogue polib, the oracle's reader, cannot read)."""
    try:
        catalogue = polib.pofile(str(path))
    except OSError:
        return False
    return any(
        entry.msgid and not entry.obsolete and entry.msgid.strip("\n") != entry.msgid
        for entry in catalogue
    )


def _refused_by_msgfmt(original, tmp_path) -> tuple[list[str], list[str], bool]:
    """The msgids msgfmt -c refuses, those it refuses for their line feeds, and whether it
    refuses the catalogue's header, once polib has given every entry the idiom's
    translation."""
    catalogue = polib.pofile(str(original))
    entries = [entry for entry in catalogue if entry.msgid and not entry.obsolete]
    for entry in entries:
        if entry.msgid_plural:
            entry.msgstr_plural = {
                index: MARK + (entry.msgid if index == 0 else entry.msgid_plural)
                for index in entry.msgstr_plural
            }
        else:
            entry.msgstr = MARK + entry.msgid
    edited = tmp_path / "polib.po"
    catalogue.save(str(edited))
    # Read again: the line numbers msgfmt reports are those of the file polib wrote.
    entries = [entry for entry in polib.pofile(str(edited)) if entry.msgid and not entry.obsolete]
    starts = [entry.linenum for entry in entries]
    done = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(edited)], capture_output=True)

    def refused(pattern: re.Pattern) -> list[str]:
        # A fault of the header (before the first message) is told at a message too.
        lines = [
            int(match["line"])
            for match in map(pattern.match, done.stderr.decode().splitlines())
            if match and int(match["line"]) >= starts[0]
        ]
        return sorted({entries[bisect_right(starts, line) - 1].msgid for line in lines})

    header_refused = "PO file header missing or invalid" in done.stderr.decode()
    return refused(MSGFMT_FAULT), refused(MSGFMT_LINE_FEED), header_refused


def _listed(message: str) -> list[str]:
    """The msgid of each unit the refusal lists."""
    found = []
    for line in message.splitlines():
        if match := REFUSED_UNIT.match(line):
            found.append(ast.literal_eval(match["msgid"] or match["id"]))
    return sorted(found)


def _msgfmt_line_feed_errors(path) -> list[str]:
    done = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True)
    return [line for line in done.stderr.decode().splitlines() if MSGFMT_LINE_FEED.match(line)]


def _read(path, mark):
    document = pavix.parse.po(path, progress=False)
    for unit in document.data.values():
        unit.target = mark(unit.source)
    return document


def test_the_idiom_is_refused_naming_every_unit_and_the_mark_after_a_line_feed_is_written(
    chunk, tmp_path
):
    catalogues = [path for path in chunk if _line_feed_edges(path)]
    for original in catalogues:
        refused, for_line_feeds, header_refused = _refused_by_msgfmt(original, tmp_path)
        first = next(e.msgid for e in polib.pofile(str(original)) if e.msgid and not e.obsolete)
        output = tmp_path / "out.po"
        for road in ("write", "regen"):
            output.unlink(missing_ok=True)
            document = _read(original, lambda source: MARK + source)
            # The writer makes a header of its own; regeneration keeps the original's, and its
            # refusal names the first unit it would have written into it.
            expected = sorted(refused + ([first] if header_refused and road == "regen" else []))
            with pytest.raises(ValueError) if expected else contextlib.nullcontext() as caught:
                if road == "write":
                    write.po(document, output)
                else:
                    write.regen.po(document, original, output)
            if expected:
                message = str(caught.value)
                assert message.startswith(f'nothing was written to "{output}": '), original
                assert _listed(message) == expected, (original, road)
                assert (REMEDY in message) == bool(for_line_feeds)
                assert not output.exists()

        for road in ("write", "regen"):
            output.unlink(missing_ok=True)
            document = _read(original, marked)
            try:
                if road == "write":
                    write.po(document, output)
                else:
                    write.regen.po(document, original, output)
            except ValueError as error:
                # Refused for what else msgfmt refuses in the catalogue, never a line feed.
                assert REMEDY not in str(error), (original, road)
                assert set(_listed(str(error))) <= {*refused, first}, (original, road)
                assert not output.exists()
            else:
                assert _msgfmt_line_feed_errors(output) == [], (original, road)
