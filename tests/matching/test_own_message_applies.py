"""fuzzy_find hands a catalogue message asked with its own text, raw or as read, its own
translation, applicable exactly where msgfmt -c takes it for that msgid (own_message_cases)."""

from __future__ import annotations

from own_message_cases import expect_own_answers, write_catalogue

import pavix
from pavix import Pavix


def test_a_message_asked_with_its_own_text_gets_its_translation_as_msgfmt_takes_it(tmp_path):
    path = tmp_path / "messages.po"
    write_catalogue(path)
    document = pavix.parse.po(str(path), "en")
    catalogue = Pavix(document)
    expect_own_answers(document, lambda query: catalogue.fuzzy_find(query, 3, 0.5), tmp_path)
