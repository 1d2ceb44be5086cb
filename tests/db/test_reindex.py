"""Placeholder reindexing: budgets, limits and the match columns of stale rows."""

import pytest
from test_schema import oracle_match_text

from pavix.db import operations
from pavix.db.tables import _placeholder_reindex
from pavix.placeholders import canonicalize

LIMIT = 67108864


@pytest.mark.parametrize(
    ("lengths", "budget", "kept"),
    [
        ([60, 50, 10], 100, 1),
        ([50, 10], 100, 2),
        ([100], 100, 1),
        ([150, 1], 100, 1),  # the first row is kept even above the budget
        ([40, 60, 1], 100, 2),  # a batch may total exactly the budget
        ([LIMIT, 1], 10**9, 2),
    ],
)
def test_kept_keys_fit_the_budget(lengths, budget, kept):
    rows = [(f"id{i}", "en", length) for i, length in enumerate(lengths)]
    ids, locales = _placeholder_reindex._bounded_reindex_keys(rows, budget)
    assert ids == [f"id{i}" for i in range(kept)] and locales == ["en"] * kept


@pytest.mark.parametrize("lengths", [[LIMIT + 1], [10, LIMIT + 1], [200, LIMIT + 1]])
def test_oversized_source_is_refused_wherever_the_scan_reaches_it(lengths):
    rows = [(f"id{i}", "en", length) for i, length in enumerate(lengths)]
    bad = f"id{len(lengths) - 1}"
    with pytest.raises(ValueError) as caught:
        _placeholder_reindex._bounded_reindex_keys(rows, 100)
    assert str(caught.value) == (
        f"translation-memory source '{bad}' is {LIMIT + 1} bytes;"
        f" the placeholder index limit is {LIMIT}"
    )


@pytest.mark.parametrize(("batch_size", "max_bytes"), [(0, 0), (1, 0)])
def test_bounds_below_one_are_refused_before_a_connection(batch_size, max_bytes):
    memory = operations.TranslationMemory(None, True)  # no pools: borrowing would fail
    message = "batch_size" if batch_size < 1 else "max_batch_bytes"
    with pytest.raises(ValueError, match=f"{message} must be at least 1"):
        memory.reindex_placeholders_sync(batch_size=batch_size, max_batch_bytes=max_bytes)


SOURCES = [
    "Delete %d FILES from %s",
    "{name} has {count}   new\tmessages",
    "Straße %1$s und %2$s",
    "Plain text without placeholders",
    "marker \x1f in the text %s",
    "  ${user}  logged in at {0,time}  ",
    "ǅemal İstanbul %(count)d",
    "",
]


def test_stale_rows_get_the_match_text_of_their_source(memory, sql, log_lines):
    memory.setup_sync(False)
    sql(
        "INSERT INTO translation_units (unit_key, source_text, source_match_text,"
        " placeholder_signature, placeholder_index_version, target_text, source_locale)"
        " SELECT 'k' || i, (%s::text[])[1 + i %% %s] || ' #' || i, '', '', 0, 't' || i,"
        " (ARRAY['en', 'de', 'fr'])[1 + i %% 3]"
        " FROM generate_series(1, 100000) AS i",
        (SOURCES, len(SOURCES)),
    )
    before = sql("SELECT max(updated_at) FROM translation_units")
    assert memory.reindex_placeholders_sync(batch_size=3000, max_batch_bytes=40000) == 100000
    assert ("INFO", "Reindexed 100000 translation-memory placeholder sources") in log_lines
    rows = sql(
        "SELECT source_text, source_match_text, placeholder_signature, placeholder_index_version"
        " FROM translation_units"
    )
    assert len(rows) == 100000
    for source, match_text, signature, version in rows:
        expected = canonicalize(source)
        assert (match_text, signature, version) == (
            oracle_match_text(expected.text),
            expected.signature,
            1,
        )
    assert sql("SELECT max(updated_at) FROM translation_units") == before
    assert memory.reindex_placeholders_sync() == 0
