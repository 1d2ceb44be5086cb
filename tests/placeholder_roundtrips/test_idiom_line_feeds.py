"""The README's idiom on the corpus's catalogues whose msgids begin or end with a line feed:
"[xx] " + the source is refused, by the writer and by regeneration, with one error that names
the output, lists every unit msgfmt -c would refuse (msgfmt itself, run on the same edit made
by polib, is the judge) and says what to do; the mark put after a leading line feed, as the
README shows, is written and msgfmt -c finds nothing to refuse."""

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


def _refused_by_msgfmt(original, tmp_path) -> list[str]:
    """The msgids msgfmt -c refuses for their line feeds once polib has given every entry the
    idiom's translation."""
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
    lines = [
        int(match["line"])
        for match in map(MSGFMT_LINE_FEED.match, done.stderr.decode().splitlines())
        if match
    ]
    return sorted({entries[bisect_right(starts, line) - 1].msgid for line in lines})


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
        refused = _refused_by_msgfmt(original, tmp_path)
        output = tmp_path / "out.po"
        for road in ("write", "regen"):
            output.unlink(missing_ok=True)
            document = _read(original, lambda source: MARK + source)
            with pytest.raises(ValueError) if refused else contextlib.nullcontext() as caught:
                if road == "write":
                    write.po(document, output)
                else:
                    write.regen.po(document, original, output)
            if refused:
                message = str(caught.value)
                assert message.startswith(f'nothing was written to "{output}": '), original
                assert _listed(message) == refused, (original, road)
                assert REMEDY in message
                assert not output.exists()

        write.po(_read(original, marked), output)
        assert _msgfmt_line_feed_errors(output) == [], original
        write.regen.po(_read(original, marked), original, output)
        assert _msgfmt_line_feed_errors(output) == [], original
