"""Obsolete (#~) entries of a catalogue read whole: the document carries them beside its units,
the PO writer puts them back (judged by polib and msgfmt -c), and no other writer shows them as
units."""

import subprocess

import polib
import pytest

import pavix
from pavix.data.structure import BaseStructure, Data
from pavix.exporters import export_po
from pavix.importers import stream_po
from pavix.parse import write

CATALOGUE = r"""msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Language: pl\n"
"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 ? 1 : 2);\n"

#: src/live.c:3
msgid "Live"
msgstr "Żywy"

# translator's note
#. extracted note
#: src/old.c:10 src/old.c:12
#, fuzzy, c-format
#~| msgctxt "menu"
#~| msgid "Old %d"
#~ msgctxt "menu"
#~ msgid "Gone %d"
#~ msgstr "Zniknął %d"

#~ msgid "one file"
#~ msgid_plural "%d files"
#~ msgstr[0] "plik"
#~ msgstr[1] "pliki"
#~ msgstr[2] "plików"

#~ msgid ""
#~ "two\n"
#~ "lines"
#~ msgstr "dwie \"linie\""
"""


def polib_view(entries):
    return [
        (
            e.msgctxt,
            e.msgid,
            e.msgid_plural,
            e.msgstr,
            dict(e.msgstr_plural),
            e.comment,
            e.tcomment,
            e.flags,
            e.occurrences,
            e.previous_msgctxt,
            e.previous_msgid,
        )
        for e in entries
    ]


def msgfmt_accepts(path):
    subprocess.run(["msgfmt", "-c", "-o", "/dev/null", str(path)], check=True)


def catalogues(corpus_root):
    peers = sorted((corpus_root / "peers" / "po").glob("*/*.po"))
    return [p for p in peers if "\n#~" in p.read_text(encoding="utf-8", errors="replace")]


# The whole catalogue read, or streamed.
READS = {"whole": lambda path: pavix.parse.po(path), "stream": lambda path: stream_po(path)}


@pytest.mark.parametrize("read", READS)
def test_obsolete_entries_survive_a_catalogue_read_and_written(tmp_path, corpus, read):
    fixture = tmp_path / "fixture.po"
    fixture.write_text(CATALOGUE, encoding="utf-8")
    sources = [fixture, *catalogues(corpus)]
    assert len(sources) > 5
    for number, source in enumerate(sources):
        written = tmp_path / f"{number}.po"
        write.po(READS[read](str(source)), str(written))
        msgfmt_accepts(written)
        before, after = polib.pofile(str(source)), polib.pofile(str(written))
        assert polib_view(after.obsolete_entries()) == polib_view(before.obsolete_entries())
        assert len(after.obsolete_entries()) > 0
        live = [(e.msgctxt, e.msgid, e.msgstr) for e in after if not e.obsolete]
        assert live == [(e.msgctxt, e.msgid, e.msgstr) for e in before if not e.obsolete]


# Every other writer, with the suffix of its files.
OTHER_WRITERS = [
    ("tmx", "tmx"),
    ("xliff", "xlf"),
    ("csv", "csv"),
    ("xlsx", "xlsx"),
    ("json_i18n", "json"),
    ("html", "html"),
]


@pytest.mark.parametrize(("writer", "suffix"), OTHER_WRITERS)
def test_other_writers_write_no_obsolete_entry(tmp_path, writer, suffix):
    fixture = tmp_path / "fixture.po"
    fixture.write_text(CATALOGUE, encoding="utf-8")
    document = pavix.parse.po(str(fixture))
    written = tmp_path / f"out.{suffix}"
    getattr(write, writer)(document, str(written))
    back = getattr(pavix.parse, writer)(str(written))
    texts = {
        text
        for unit in back.data.values()
        for text in (unit.source, unit.target, *(t.text for t in unit.targets.values()))
    }
    assert texts & {"Gone %d", "Zniknął %d", "one file", "plik", "two\nlines"} == set()
    assert "Żywy" in texts


def test_a_stream_hands_its_obsolete_entries_over_only_once_read_to_its_end(tmp_path):
    fixture = tmp_path / "fixture.po"
    # More live entries than a stream reads at a time, then the obsolete ones.
    live = "".join(f'msgid "m{n}"\nmsgstr "t{n}"\n\n' for n in range(2000))
    header, rest = CATALOGUE.split("\n\n", 1)
    fixture.write_text(f"{header}\n\n{live}{rest}", encoding="utf-8")
    whole = pavix.parse.po(str(fixture)).extensions["po_obsolete_entries"]
    stream = stream_po(str(fixture))
    assert "po_obsolete_entries" not in stream.extensions
    items = iter(stream.items)
    next(items)
    items.close()  # left before its end: what was read of the obsolete entries is not whole
    assert "po_obsolete_entries" not in stream.extensions
    stream = stream_po(str(fixture))
    list(stream.items)
    assert stream.extensions["po_obsolete_entries"] == whole


@pytest.mark.parametrize(
    "text",
    [
        'msgid "live"\nmsgstr "x"\n',  # a live entry would become a message of the catalogue
        '#~ msgid "a"\n#~ msgstr "b"\n\nmsgid "live"\nmsgstr "x"\n',
        '#~ msgid "unclosed\n',
    ],
)
def test_an_extension_that_is_no_list_of_obsolete_entries_is_refused(tmp_path, text):
    target = tmp_path / "out.po"
    document = BaseStructure(
        source_locale="en",
        target_locale="de",
        data={"u": Data("Kept", target="Da")},
        extensions={"po_obsolete_entries": text},
    )
    with pytest.raises(ValueError, match="po_obsolete_entries"):
        export_po(document, target)
    assert not target.exists()


def test_an_obsolete_unit_keeps_its_previous_strings_where_msgfmt_reads_them(tmp_path):
    unit = Data(
        "Gone",
        target="Weg",
        extensions={"po_obsolete": "yes", "po_previous": 'msgid "Went"', "flags": "fuzzy"},
    )
    target = tmp_path / "out.po"
    export_po(BaseStructure(source_locale="en", target_locale="de", data={"Gone": unit}), target)
    msgfmt_accepts(target)
    assert '#~| msgid "Went"' in target.read_text(encoding="utf-8").splitlines()
