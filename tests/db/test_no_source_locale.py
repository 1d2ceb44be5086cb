"""A memory used without a source locale: a catalogue read without its locales is stored under
the empty locale, where a query for "en" never looks. Every call that stores or searches by
source locale says so in one warning that names what to pass; a call with a locale says
nothing."""

import asyncio

import polib
import pytest
from tm_documents import document

import pavix

CALLS = {
    "load": lambda m, locale: m.load_sync(
        document([("k", "Open", "Öffnen")], source_locale=locale), progress=False
    ),
    "match": lambda m, locale: m.match_sync(
        source="Open", source_locale=locale, target_locale="de"
    ),
    "match_batch": lambda m, locale: m.match_batch_sync(
        [{"source": s, "source_locale": locale, "target_locale": "de"} for s in ("a", "b", "c")],
        progress=False,
    ),
    "to_document": lambda m, locale: m.to_document_sync(source_locale=locale, target_locale="de"),
    "to_multilingual_document": lambda m, locale: m.to_multilingual_document_sync(
        source_locale=locale
    ),
    "stream": lambda m, locale: asyncio.run(
        m.stream(source_locale=locale, target_locale="de").aclose()
    ),
}


def warnings(log_lines):
    return [text for level, text in log_lines if level == "WARNING"]


@pytest.mark.parametrize("pipeline", [True, False])
@pytest.mark.parametrize("name", CALLS)
def test_a_call_without_a_source_locale_warns_once_naming_what_to_pass(
    fresh_dsn, log_lines, name, pipeline
):
    memory = pavix.database.connect_sync(fresh_dsn, min_size=1, pipeline=pipeline)
    try:
        memory.setup_sync()
        CALLS[name](memory, "en")
        assert warnings(log_lines) == []
        CALLS[name](memory, "")
    finally:
        memory.close_sync()
    (warning,) = warnings(log_lines)
    if name == "load":
        assert warning.startswith("load: the document has no source locale")
        assert 'pavix.parse.po(path, "en", "de")' in warning
    else:
        assert warning.startswith(f"{name} without a source locale")
        assert 'source_locale="en"' in warning


def test_a_catalogue_read_without_locales_is_found_only_without_one(memory, tmp_path, log_lines):
    catalogue = polib.POFile()
    catalogue.append(polib.POEntry(msgid="Open the file", msgstr="Datei öffnen"))
    catalogue.save(str(tmp_path / "messages.po"))
    memory.setup_sync()
    read = pavix.parse.po(str(tmp_path / "messages.po"), progress=False)
    assert read.source_locale == ""
    memory.load_sync(read, progress=False)
    assert any("give the reader the locales" in text for text in warnings(log_lines))
    query = dict(source="Open the file", target_locale="de")
    assert memory.match_sync(source_locale="en", **query) == []
    found = memory.match_sync(source_locale="", target_locale="", source="Open the file")
    assert [r.translation for r in found] == ["Datei öffnen"]
