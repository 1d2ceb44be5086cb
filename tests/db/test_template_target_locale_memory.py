"""A template read with a target locale and translated is stored under that locale: a query for
it finds every translation, and the memory's own document for the locale holds them (read
back through the server's rows)."""

import pavix

TEMPLATE = """msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\\n"
"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n"

msgid "Open the file"
msgstr ""

msgid "Close the window"
msgstr ""
"""
GERMAN = {"Open the file": "Datei öffnen", "Close the window": "Fenster schließen"}


def test_a_translated_template_is_found_under_the_target_locale_given(memory, tmp_path):
    path = tmp_path / "messages.pot"
    path.write_text(TEMPLATE, encoding="utf-8")
    document = pavix.parse.po(str(path), "en", "de", progress=False)
    for unit in document.data.values():
        unit.target = GERMAN[unit.source]
    memory.setup_sync()
    memory.load_sync(document, progress=False)
    for source, translation in GERMAN.items():
        found = memory.match_sync(source=source, source_locale="en", target_locale="de")
        assert [match.translation for match in found][:1] == [translation], source
    stored = memory.to_document_sync(source_locale="en", target_locale="de")
    assert {unit.source: unit.target for unit in stored.data.values()} == GERMAN
