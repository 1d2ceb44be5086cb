"""Translation memory matches, one query and a batch, with and without pipeline mode, over
small catalogues and over every catalogue whose translations reorder their arguments: the
translation handed out keeps every argument, or none is handed out."""

import pytest
from bound_arguments import expect_reused, in_other_words, reused_entries
from matching.argument_cases import (
    CASES,
    EXACT_CASES,
    expect_case,
    expect_ranked,
    write_catalogue,
    write_ranked_catalogue,
)
from placeholder_arguments import (
    judge,
    reordering_catalogues,
    reorders,
    stored_entries,
)

from pavix.db.connection import connect_sync
from pavix.importers import import_po


@pytest.mark.parametrize("pipeline", [True, False])
@pytest.mark.parametrize(("msgid", "msgstr", "flags", "query", "translation", "reformed"), CASES)
def test_the_translation_keeps_the_arguments_or_is_not_handed_out(
    fresh_dsn, tmp_path, pipeline, msgid, msgstr, flags, query, translation, reformed
):
    memory = connect_sync(fresh_dsn, min_size=1, pipeline=pipeline)
    try:
        memory.setup_sync()
        path = write_catalogue(tmp_path / "one.po", msgid, msgstr, flags)
        memory.load_sync(import_po(str(path), "en"), progress=False)
        asked = {"source_locale": "en", "target_locale": "ja", "threshold": 0.0}
        [found] = memory.match_sync(source=query, **asked)
        [[batch]] = memory.match_batch_sync([{"source": query, **asked}], progress=False)
    finally:
        memory.close_sync()
    expect_case((found, batch), msgid, msgstr, query, translation, reformed)


def check_catalogues(memory, paths, fuzzy):
    """Loads the catalogues, each under a source locale of its own, then asks for every entry
    whose translation reorders its arguments by its source as the program writes it, for
    exact matches and, with `fuzzy`, for fuzzy ones too. Returns how many were asked and the
    sources (with their catalogue) that did not find their own unit."""
    memory.setup_sync()
    asked = 0
    missing = []
    for number, path in enumerate(paths):
        document = import_po(str(path), f"en-x{number}")
        memory.load_sync(document, progress=False)
        stored = stored_entries(path, document)
        reordered = {
            unit_id: source
            for unit_id, (source, translation) in stored.items()
            if reorders(source, translation)
        }
        inputs = [
            {
                "source": source,
                "source_locale": document.source_locale,
                "target_locale": document.target_locale or "",
            }
            for source in reordered.values()
        ]
        exact = memory.match_batch_sync(inputs, limit=10, threshold=1.0, progress=False)
        for (unit_id, source), results in zip(reordered.items(), exact, strict=True):
            judge(results, stored, source)
            if unit_id not in {result.unit_id for result in results}:
                missing.append((path.name, source))
        if fuzzy:
            near = memory.match_batch_sync(inputs, limit=10, progress=False)
            for source, results in zip(reordered.values(), near, strict=True):
                judge(results, stored, source)
        asked += len(inputs)
    return asked, missing


def test_corpus_matches_keep_reordered_arguments(memory, corpus):
    paths = reordering_catalogues(
        sorted((corpus / "po").glob("*.po")) + sorted((corpus / "peers" / "po").rglob("*.po"))
    )
    asked, missing = check_catalogues(memory, paths, fuzzy=True)
    assert missing == []
    assert asked >= 60  # glib's ja, zh_CN and cs reorder 66 messages


def test_installed_catalogues_matches_keep_reordered_arguments(memory, installed_catalogues):
    paths = reordering_catalogues(installed_catalogues)
    asked, missing = check_catalogues(memory, paths, fuzzy=False)
    # Every part holds catalogues that reorder arguments, each asked for at least once.
    assert asked >= len(paths) > 0
    assert missing == []


def check_reused(memory, paths):
    """Loads the catalogues, each under a source locale of its own, and asks for every entry
    whose translation reorders its source's arguments or a date format's directives, by its
    source as the program writes it and in other words (bound_arguments.expect_reused).
    Returns how many were asked."""
    memory.setup_sync()
    asked = 0
    for number, path in enumerate(paths):
        document = import_po(str(path), f"en-r{number}")
        memory.load_sync(document, progress=False)
        stored = stored_entries(path, document)
        entries = reused_entries(stored)
        if not entries:
            continue
        locales = {
            "source_locale": document.source_locale,
            "target_locale": document.target_locale or "",
        }

        def batch(queries, limit, threshold, locales=locales):
            inputs = [{"source": query, **locales} for query in queries]
            return memory.match_batch_sync(inputs, limit=limit, threshold=threshold, progress=False)

        sources = [source for source, _ in entries.values()]
        best = batch(sources, 10, 0.5)
        worded = batch([in_other_words(source) for source in sources], 10, 0.5)
        for unit_id, *results in zip(entries, best, worded, strict=True):
            expect_reused(stored, unit_id, *results)
        asked += len(entries)
    return asked


def test_corpus_exact_matches_are_reused(memory, corpus):
    paths = sorted((corpus / "po").glob("*.po")) + reordering_catalogues(
        sorted((corpus / "peers" / "po").rglob("*.po"))
    )
    assert check_reused(memory, paths) >= 60


def test_installed_catalogues_exact_matches_are_reused(memory, installed_catalogues):
    paths = reordering_catalogues(installed_catalogues)
    # Every catalogue that reorders arguments has entries to ask for, each asked at least once.
    assert check_reused(memory, paths) >= len(paths) > 0


@pytest.mark.parametrize("pipeline", [True, False])
@pytest.mark.parametrize(("exact", "expected"), EXACT_CASES)
def test_exact_matches_rank_before_fuzzy_ones_applicable_or_not(
    fresh_dsn, tmp_path, pipeline, exact, expected
):
    path = write_ranked_catalogue(tmp_path / "ranked.po", exact)
    memory = connect_sync(fresh_dsn, min_size=1, pipeline=pipeline)
    try:
        memory.setup_sync()
        memory.load_sync(import_po(str(path), "en"), progress=False)
        asked = {"source_locale": "en", "target_locale": "ja", "threshold": 0.0}
        found = memory.match_sync(source="Copy %s to %s", limit=3, **asked)
        [batch] = memory.match_batch_sync(
            [{"source": "Copy %s to %s", **asked}], limit=3, progress=False
        )
    finally:
        memory.close_sync()
    expect_ranked(found, expected)
    expect_ranked(batch, expected)
