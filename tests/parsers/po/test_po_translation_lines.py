"""An entry holds one translation after its msgid: a second msgstr (or msgstr[n] of an index
already given, or both forms of translation) would replace the first unseen, and a msgstr with
no msgid belongs to no message. Every PO road refuses both, naming the file and the line msgfmt
names; a message that follows another's translation without a blank line is read as msgfmt
reads it."""

from __future__ import annotations

import re
import subprocess

import polib
import pytest

import pavix
from pavix.data.structure import BaseStructure
from pavix.parsers.po.extraction import PoExtractor
from pavix.parsers.po.stream import iter_po_entries

HEADER = (
    'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n"Language: de\\n"\n'
    '"Plural-Forms: nplurals=2; plural=(n != 1);\\n"\n\n'
)
REFUSED = {
    "two msgstr lines": 'msgid "a"\nmsgstr "x"\nmsgstr "y"\n\nmsgid "b"\nmsgstr "z"\n',
    "two after a continuation": 'msgid "a"\nmsgstr "x"\n"more"\nmsgstr "y"\n',
    "a stray msgstr": 'msgid "a"\nmsgstr "x"\n\n#, fuzzy\nmsgstr "y"\n\nmsgid "b"\nmsgstr "z"\n',
    "a msgstr after msgctxt alone": 'msgctxt "c"\nmsgstr "y"\n',
    "a form given twice": 'msgid "a"\nmsgid_plural "as"\nmsgstr[0] "x"\nmsgstr[0] "y"\n',
    "msgstr and a form": 'msgid "a"\nmsgstr "x"\nmsgstr[0] "y"\n',
    "an obsolete entry's two": '#~ msgid "a"\n#~ msgstr "x"\n#~ msgstr "y"\n',
}


def msgfmt_line(path) -> int:
    """The line of the first fault msgfmt finds in the file."""
    done = subprocess.run(["msgfmt", "-o", "/dev/null", str(path)], capture_output=True, text=True)
    assert done.returncode != 0
    return int(re.search(re.escape(str(path)) + r":(\d+):", done.stderr).group(1))


ROADS = {
    "parse": lambda p, out: pavix.parse.po(str(p)),
    "parse without a bar": lambda p, out: pavix.parse.po(str(p), progress=False),
    "stream": lambda p, out: list(pavix.stream.po(str(p)).items),
    "extractor": lambda p, out: list(PoExtractor(str(p)).extract()),
    "tokenizer": lambda p, out: list(iter_po_entries(str(p))),
    "file": lambda p, out: pavix.parse.file(str(p)),
    "regeneration": lambda p, out: pavix.parse.write.regen.po(
        BaseStructure("en", "de", {}), str(p), str(out)
    ),
}


@pytest.mark.parametrize("road", ROADS.values(), ids=ROADS.keys())
@pytest.mark.parametrize("text", REFUSED.values(), ids=REFUSED.keys())
def test_every_road_refuses_naming_the_line_msgfmt_names(tmp_path, text, road):
    path = tmp_path / "messages.po"
    path.write_text(HEADER + text, encoding="utf-8")
    line = msgfmt_line(path)
    output = tmp_path / "out.po"
    with pytest.raises(ValueError) as raised:
        road(path, output)
    assert str(raised.value).startswith(f"{path}:{line}: "), str(raised.value)
    assert not output.exists()


def test_polibs_own_syntax_error_is_refused_where_msgfmt_refuses_it(corpus):
    path = corpus / "peers" / "po" / "polib" / "tests__test_syntax_error1.po"
    line = msgfmt_line(path)
    for name, road in ROADS.items():
        if name == "regeneration":
            continue
        with pytest.raises(ValueError) as raised:
            road(path, None)
        assert str(raised.value).startswith(f"{path}:{line}: msgstr stands"), name


NO_BLANK_LINES = {
    "a msgid after a translation": 'msgid "a"\nmsgstr "x"\nmsgid "b"\nmsgstr "y"\n',
    "a comment after a translation": 'msgid "a"\nmsgstr "x"\n#, fuzzy\nmsgid "b"\nmsgstr "y"\n',
    "a context after plural forms": (
        'msgid "a"\nmsgid_plural "as"\nmsgstr[0] "x"\nmsgstr[1] "xs"\nmsgctxt "c"\nmsgid "b"\n'
        'msgstr "y"\n'
    ),
}


@pytest.mark.parametrize("text", NO_BLANK_LINES.values(), ids=NO_BLANK_LINES.keys())
def test_messages_without_blank_lines_between_are_read_as_polib_reads_them(tmp_path, text):
    path = tmp_path / "messages.po"
    path.write_text(HEADER + text, encoding="utf-8")
    done = subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], capture_output=True)
    assert done.returncode == 0, done.stderr
    expected = [
        (e.msgctxt, e.msgid, e.msgstr or e.msgstr_plural.get(0)) for e in polib.pofile(path)
    ]
    read = [
        (e.msgctxt, e.msgid, e.msgstr or e.msgstr_plural.get(0))
        for e in iter_po_entries(str(path))
        if e.msgid
    ]
    assert read == expected
    for units in (pavix.parse.po(str(path)).data, dict(PoExtractor(str(path)).extract())):
        sources = [
            (u.extensions.get("po_msgctxt"), u.source, u.target)
            for u in units.values()
            if u.plural is None or u.plural.extensions.get("gettext_index") == "0"
        ]
        assert sources == expected
