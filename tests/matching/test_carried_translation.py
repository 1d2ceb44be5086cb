"""A document's matches hand out the translation reform gives for the unit as its file had it
and the query: reordered arguments stay where the translator put them, or nothing is handed
out. Judged by an independent reading of the placeholders (tests/placeholder_arguments.py)."""

import pytest
from bound_arguments import expect_reused, in_other_words, reused_entries
from matching.argument_cases import CASES, expect_case, write_catalogue
from matching.match_reference import document_of
from placeholder_arguments import (
    judge,
    keeps_arguments,
    reordering_catalogues,
    reorders,
    stored_entries,
)

from pavix import Pavix
from pavix.importers import import_po


@pytest.mark.parametrize(("msgid", "msgstr", "flags", "query", "translation", "reformed"), CASES)
def test_the_translation_keeps_the_arguments_or_is_not_handed_out(
    tmp_path, msgid, msgstr, flags, query, translation, reformed
):
    catalogue = Pavix(import_po(str(write_catalogue(tmp_path / "one.po", msgid, msgstr, flags))))
    [found] = catalogue.fuzzy_find(query)
    [unit_id] = catalogue.document.data
    expect_case(
        (found, catalogue.match(query, unit_id)), msgid, msgstr, query, translation, reformed
    )


XLIFF = """<?xml version="1.0" encoding="UTF-8"?>
<xliff version="1.2" xmlns="urn:oasis:names:tc:xliff:document:1.2">
<file original="a" source-language="en" target-language="de" datatype="plaintext"><body>
<trans-unit id="u"><source>Click <g id="1">here</g> for %1$s and %2$s</source>
<target>Für %2$s und %1$s <g id="1">hier</g> klicken</target></trans-unit>
</body></file></xliff>
"""


def test_a_unit_with_inline_codes_is_read_as_its_file_has_its_text(tmp_path):
    """The unit's placeholders and inline codes are both tokens; its text as the reader gives
    it without projection keeps the placeholders and leaves the codes to its tags."""
    path = tmp_path / "codes.xlf"
    path.write_text(XLIFF, encoding="utf-8")
    catalogue = Pavix.parse(str(path))
    [found] = catalogue.fuzzy_find("Click here for %s and %s")
    assert (found.kind, found.translation, found.can_apply) == (
        "fuzzy",
        "Für %2$s und %1$s hier klicken",
        True,
    )


def test_codes_that_do_not_resolve_the_translation_hand_nothing_out(tmp_path):
    catalogue = Pavix(
        import_po(str(write_catalogue(tmp_path / "one.po", "Copy %s", "%s をコピー", [])))
    )
    [unit] = catalogue.document.data.values()
    unit.target = "{PAVIX_P9} をコピー"  # a token the unit's codes do not hold
    [found] = catalogue.fuzzy_find("Copy %s")
    assert (found.kind, found.translation, found.can_apply) == ("exact", None, False)


def test_a_star_argument_is_counted_by_the_match_signature():
    """binutils' "operand %u of '%.*s' is read-only" is a fuzzy match of the query "Can not do
    %d byte %s": handed out, its translation would take three arguments from a call that
    passes two. The placeholder signature does not count the argument a printf '*' takes, so
    the two share one; reform counts it and refuses the translation."""
    catalogue = document_of([("star", "operand %u of '%.*s'", "операнд %u «%.*s»")])
    [found] = catalogue.fuzzy_find("Can not do %d byte %s")
    assert found.translation is None or keeps_arguments(
        "operand %u of '%.*s'", "операнд %u «%.*s»", "Can not do %d byte %s", found.translation
    )


def check_catalogue(path):
    """Every entry of the catalogue whose translation reorders its arguments, asked for by its
    source as the program writes it: the matches keep every argument or hand nothing out.
    Returns (entries asked, exact matches handed out)."""
    document = import_po(str(path), "en")
    catalogue = Pavix(document)
    stored = stored_entries(path, document)
    asked = exact_handed_out = 0
    for unit_id, (source, translation) in stored.items():
        if not reorders(source, translation):
            continue
        asked += 1
        exact = catalogue.fuzzy_find(source, limit=10, threshold=1.0)
        assert unit_id in {result.unit_id for result in exact}, source
        exact_handed_out += judge(exact, stored, source)
        judge(catalogue.fuzzy_find(source, limit=10), stored, source)
    return asked, exact_handed_out


def test_corpus_matches_keep_reordered_arguments(corpus):
    paths = sorted((corpus / "po").glob("*.po")) + reordering_catalogues(
        sorted((corpus / "peers" / "po").rglob("*.po"))
    )
    asked = sum(check_catalogue(path)[0] for path in paths)
    assert asked >= 60  # glib's Japanese, Chinese and Czech catalogues reorder 66 messages


def test_installed_catalogues_matches_keep_reordered_arguments(installed_catalogues):
    paths = reordering_catalogues(installed_catalogues)
    asked = sum(check_catalogue(path)[0] for path in paths)
    # Every part holds catalogues that reorder arguments, each asked for at least once.
    assert asked >= len(paths) > 0


def check_reused(path):
    """Every entry of the catalogue whose translation reorders its source's arguments or a date
    format's directives, asked for by its source as the program writes it and in other words
    (bound_arguments.expect_reused). Returns how many were asked."""
    document = import_po(str(path), "en")
    catalogue = Pavix(document)
    stored = stored_entries(path, document)
    asked = reused_entries(stored)
    for unit_id, (source, _) in asked.items():
        expect_reused(
            stored,
            unit_id,
            catalogue.fuzzy_find(source, limit=10),
            catalogue.fuzzy_find(in_other_words(source), limit=10),
        )
    return len(asked)


def test_corpus_exact_matches_are_reused(corpus):
    paths = sorted((corpus / "po").glob("*.po")) + reordering_catalogues(
        sorted((corpus / "peers" / "po").rglob("*.po"))
    )
    assert sum(check_reused(path) for path in paths) >= 60


def test_installed_catalogues_exact_matches_are_reused(installed_catalogues):
    paths = reordering_catalogues(installed_catalogues)
    asked = sum(check_reused(path) for path in paths)
    # Every catalogue that reorders arguments has entries to ask for, each asked at least once.
    assert asked >= len(paths) > 0
