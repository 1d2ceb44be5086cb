"""A catalogue sent through XLIFF and then TMX comes back as the catalogue gettext reads the
same way: the TMX written from the document read from the catalogue's XLIFF carries each
entry's msgid, context and flags and the catalogue's header as the catalogue's own TMX form
does. Judged over the real catalogues of the corpus: both catalogues compiled by msgfmt -c
and every message asked of Python's gettext (pgettext for those with a context, ngettext for
every count of a range for the plural ones), and polib reading the contexts and flags."""

from __future__ import annotations

import polib
import pytest
from gettext_judge import ABSENT, COUNTS, compiled

import pavix
from pavix.parsers.interchange import convert_native_path


def through_tmx(read_xliff, catalogue, folder, convert=False):
    xliff, tmx, output = folder / "m.xlf", folder / "m.tmx", folder / "back.po"
    pavix.parse.write.xliff(pavix.parse.po(str(catalogue)), str(xliff))
    pavix.parse.write.tmx(read_xliff(str(xliff)), str(tmx))
    if convert:
        convert_native_path(str(tmx), str(output), "tmx", "po")
    else:
        pavix.parse.write.po(pavix.parse.tmx(str(tmx)), str(output))
    return output


ROADS = {
    "document": lambda catalogue, folder: through_tmx(pavix.parse.xliff, catalogue, folder),
    "stream": lambda catalogue, folder: through_tmx(pavix.stream.xliff, catalogue, folder),
    "converted": lambda catalogue, folder: through_tmx(pavix.parse.xliff, catalogue, folder, True),
}


def differing_answers(original, written) -> list[str]:
    """The messages (msgctxt, U+0004 and msgid, as gettext keys them) for which the written
    catalogue's compiled form answers otherwise."""
    differing = []
    for key in original._catalog:
        if isinstance(key, tuple):
            message, form = key
            if form == 0 and any(
                original.ngettext(message, ABSENT, n) != written.ngettext(message, ABSENT, n)
                for n in COUNTS
            ):
                differing.append(message)
        elif key:
            context, _, message = key.rpartition("\x04")
            if context and original.pgettext(context, message) != written.pgettext(
                context, message
            ):
                differing.append(key)
            elif not context and original.gettext(key) != written.gettext(key):
                differing.append(key)
    return differing


def flags_and_contexts(path) -> set[tuple[str | None, str, tuple[str, ...]]]:
    return {
        (entry.msgctxt, entry.msgid, tuple(sorted(entry.flags)))
        for entry in polib.pofile(str(path))
        if not entry.obsolete
    }


@pytest.mark.parametrize("road", ROADS)
def test_the_corpus_catalogues_come_back_as_gettext_reads_them(corpus, tmp_path, road):
    catalogues = sorted((corpus / "po").glob("*.po"))
    assert len(catalogues) >= 10
    contexts = 0
    for number, catalogue in enumerate(catalogues):
        folder = tmp_path / str(number)
        folder.mkdir()
        output = ROADS[road](catalogue, folder)
        original = compiled(catalogue, folder / "original.mo")
        written = compiled(output, folder / "back.mo")
        assert not isinstance(written, str), (catalogue.name, written)
        assert differing_answers(original, written) == [], catalogue.name
        assert flags_and_contexts(output) == flags_and_contexts(catalogue), catalogue.name
        contexts += sum(1 for key in original._catalog if "\x04" in str(key))
    assert contexts > 500  # the months and weekdays of every language


# A document's own export offers its units to the native writer of plain units first.
WRITERS = {
    "write.tmx": lambda document, path: pavix.parse.write.tmx(document, path),
    "document.export.tmx": lambda document, path: document.export.tmx(path),
}


@pytest.mark.parametrize("writer", WRITERS)
def test_a_catalogue_without_plurals_takes_the_same_road(tmp_path, writer):
    catalogue = polib.POFile()
    catalogue.metadata = {
        "Project-Id-Version": "demo 1.0",
        "Content-Type": "text/plain; charset=UTF-8",
        "Language": "de",
        "Plural-Forms": "nplurals=2; plural=(n != 1);",
    }
    for context in (None, "menu", "button"):
        catalogue.append(polib.POEntry(msgctxt=context, msgid="Open", msgstr=f"Öffnen {context}"))
    # No placeholder: a unit with one is no plain unit.
    catalogue.append(polib.POEntry(msgid="Files", msgstr="Dateien", flags=["no-c-format", "fuzzy"]))
    catalogue.append(polib.POEntry(msgid="Size", msgstr="Größe", flags=["no-c-format"]))
    path, xliff, tmx, output = (tmp_path / name for name in ("m.po", "m.xlf", "m.tmx", "b.po"))
    catalogue.save(str(path))
    pavix.parse.write.xliff(pavix.parse.po(str(path)), str(xliff))
    WRITERS[writer](pavix.parse.xliff(str(xliff)), str(tmx))
    pavix.parse.write.po(pavix.parse.tmx(str(tmx)), str(output))
    assert flags_and_contexts(output) == flags_and_contexts(path)
    assert polib.pofile(str(output)).metadata["Project-Id-Version"] == "demo 1.0"
    assert [entry.msgid for entry in polib.pofile(str(output)).fuzzy_entries()] == ["Files"]
    original, written = compiled(path, tmp_path / "o.mo"), compiled(output, tmp_path / "w.mo")
    assert differing_answers(original, written) == []
    assert written.pgettext("menu", "Open") == "Öffnen menu"


def test_a_fuzzy_entry_the_translator_confirmed_comes_back_translated(tmp_path):
    """The unit's status says whether it is done: its flags go on without "fuzzy", which the
    TMX reader would otherwise take for a draft."""
    catalogue = polib.POFile()
    catalogue.metadata = {"Content-Type": "text/plain; charset=UTF-8", "Language": "de"}
    catalogue.append(
        polib.POEntry(msgid="Size: %s", msgstr="Größe: %s", flags=["fuzzy", "c-format"])
    )
    path, xliff, tmx, output = (tmp_path / name for name in ("m.po", "m.xlf", "m.tmx", "b.po"))
    catalogue.save(str(path))
    pavix.parse.write.xliff(pavix.parse.po(str(path)), str(xliff))
    confirmed = xliff.read_text("utf-8").replace('state="needs-translation"', 'state="translated"')
    assert confirmed != xliff.read_text("utf-8")
    xliff.write_text(confirmed, "utf-8")
    pavix.parse.write.tmx(pavix.parse.xliff(str(xliff)), str(tmx))
    pavix.parse.write.po(pavix.parse.tmx(str(tmx)), str(output))
    (entry,) = polib.pofile(str(output))
    assert (entry.msgstr, entry.flags) == ("Größe: %s", ["c-format"])
