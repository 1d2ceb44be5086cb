"""The state a translator left unfinished travels into the memory with its unit: the
catalogue written from the memory's document marks those entries fuzzy, so msgfmt compiles
none of them. Judged by polib and by what gettext answers once msgfmt -c compiled it."""

from __future__ import annotations

import gettext
import subprocess

import polib
from unfinished_states import PLURAL, ROWS, catalogue, msgid, translated_by_a_cat_tool

import pavix


def test_the_memory_hands_back_what_a_translator_left_unfinished(memory, tmp_path):
    original, xliff = tmp_path / "messages.po", tmp_path / "messages.xlf"
    catalogue(original)
    translated_by_a_cat_tool(original, xliff)
    read = pavix.parse.xliff(str(xliff))
    memory.setup_sync()
    memory.load_sync(read, progress=False)
    back = memory.to_document_sync(source_locale=read.source_locale, target_locale="fr")
    output = tmp_path / "from-memory.po"
    pavix.parse.write.po(back, str(output))

    entries = {entry.msgid: entry for entry in polib.pofile(str(output))}
    compiled = tmp_path / "from-memory.mo"
    subprocess.run(["msgfmt", "-c", "-o", str(compiled), str(output)], check=True)
    with compiled.open("rb") as stream:
        answers = gettext.GNUTranslations(stream)
    for number, (state, approved, translation, fuzzy, _) in enumerate(ROWS):
        row = (state, approved, translation)
        assert (entries[msgid(number)].fuzzy, entries[msgid(number)].msgstr) == (
            fuzzy,
            translation,
        ), row
        done = translation and not fuzzy
        assert answers.gettext(msgid(number)) == (translation if done else msgid(number)), row
    one, many, _ = PLURAL
    assert entries[one].fuzzy
    assert [answers.ngettext(one, many, n) for n in (1, 2)] == [one, many]
