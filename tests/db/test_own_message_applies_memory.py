"""The memory hands a catalogue message asked with its own text, raw or as read, its own
translation, applicable exactly where msgfmt -c takes it for that msgid (own_message_cases)."""

from __future__ import annotations

from own_message_cases import expect_own_answers, write_catalogue

import pavix


def test_a_message_asked_with_its_own_text_gets_its_translation_as_msgfmt_takes_it(
    memory, tmp_path
):
    path = tmp_path / "messages.po"
    write_catalogue(path)
    document = pavix.parse.po(str(path), "en")
    memory.setup_sync()
    memory.load_sync(document, progress=False)

    def ask(query):
        return memory.match_sync(
            source=query, source_locale="en", target_locale="fr", limit=3, threshold=1.0
        )

    expect_own_answers(document, ask, tmp_path)
