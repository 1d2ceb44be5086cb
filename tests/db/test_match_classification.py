"""Classification of a page of candidate rows, and the best-N collector with its sizes."""

import pytest

from pavix.db.models import MatchRow
from pavix.db.search.matching import canonical_match_text, rows_to_match_results
from pavix.db.search.matching_search import (
    _BoundedMatchResults,
    _candidate_match_limit,
    _match_page_size,
)
from pavix.db.search.search_stages import _MatchCandidateRow
from pavix.types.match import MatchResult


def row(
    key, source, target="T", score=0.5, previous="", following="", stored_key=True, signature=None
):
    match = canonical_match_text(source) if stored_key else None
    built = MatchRow(
        id=f"id-{key}",
        unit_key=key,
        source_text=source,
        target_text=target,
        status="unknown",
        previous_source=previous,
        next_source=following,
        score=score,
        kind="whatever",
        source_match_text=match.text if match else "",
        placeholder_signature=match.signature if match else "",
    )
    if signature is not None:
        built.placeholder_signature = signature
    return built


def classify(
    rows,
    source="Hello world",
    previous="",
    following="",
    context=False,
    tags=False,
    signature=(),
    candidates=None,
):
    ranked = rows_to_match_results(
        rows, source, previous, following, context, tags, signature, candidates or {}
    )
    return [result for result, _ in ranked]


def summary(result):
    return (result.unit_id, result.kind, result.score, result.can_apply)


def test_empty_page():
    assert classify([]) == []


def test_stored_and_computed_keys_agree():
    stored, computed = classify(
        [row("a", "Hello %s"), row("b", "Hello %s", stored_key=False)], source="HELLO  %s"
    )
    assert stored.source_equal and computed.source_equal
    assert (stored.kind, computed.kind) == ("exact", "exact")


@pytest.mark.parametrize(
    "candidate, context, expected",
    [
        # Case and white space do not count; the row's own score is kept for exact.
        (row("a", "hello world", score=0.9), False, ("exact", 0.9, True, True, True)),
        # The same text under another placeholder signature: a different source.
        (
            row("a", "Hello world", score=0.4, signature="v1|other"),
            False,
            ("fuzzy", 0.4, False, True, True),
        ),
        # Contexts equal but for case and white space: in context, score 1.0.
        (
            row("a", "Hello world", score=0.3, previous="The  START", following="end"),
            True,
            ("ice", 1.0, True, True, True),
        ),
        (
            row("a", "Hello world", previous="the start", following="other"),
            True,
            ("exact", 0.5, True, True, False),
        ),
    ],
)
def test_kind_score_and_context(candidate, context, expected):
    (result,) = classify(
        [candidate], source="Hello  World", previous="the start", following="END", context=context
    )
    assert (
        result.kind,
        result.score,
        result.source_equal,
        result.previous_equal,
        result.next_equal,
    ) == expected
    assert result.can_apply


@pytest.mark.parametrize(
    "query_signature, stored, expected",
    [
        ((("b.open", None),), {"id-a": (("b.open", None),)}, ("ice", True, True)),
        ((("b.open", None),), {"id-a": (("b.open", ""),)}, ("ice", True, True)),
        ((("b.open", None),), {"id-a": (("i.open", None),)}, ("exact", False, False)),
        ((("b.open", None),), {}, ("exact", False, False)),
        ((), {}, ("ice", True, True)),
    ],
)
def test_required_tags(query_signature, stored, expected):
    (result,) = classify(
        [row("a", "Hello world")], tags=True, signature=query_signature, candidates=stored
    )
    assert (result.kind, result.tags_equal, result.can_apply) == expected


def test_tags_not_required_ignores_them():
    (result,) = classify(
        [row("a", "Hello world")], signature=(("b.open", None),), candidates={"id-a": ()}
    )
    assert (result.kind, result.tags_equal, result.can_apply) == ("exact", True, True)


def test_reform_and_ranking():
    rows = [
        # Same signature, other names: reformed.
        row("named", "Delete {name} files?", "{name} Dateien löschen?", score=0.6),
        # The target names a placeholder the source lacks: refused, ranked after the exact
        # match that applies and before every fuzzy one.
        row("refused", "Delete {x} files?", "{y} Dateien löschen?", score=0.99),
        row("low", "Delete {n} old files?", "{n} alte Dateien löschen?", score=0.5),
        row("tie", "Delete {n} new files?", "{n} neue Dateien löschen?", score=0.5),
    ]
    results = classify(rows, source="Delete {count} files?")
    assert [summary(r) for r in results] == [
        ("named", "exact", 0.6, True),
        ("refused", "exact", 0.99, False),
        ("low", "fuzzy", 0.5, True),
        ("tie", "fuzzy", 0.5, True),
    ]
    assert results[0].translation == "{count} Dateien löschen?"
    assert results[0].placeholders_reformed
    assert (results[1].translation, results[1].placeholders_reformed) == (None, False)


def test_page_rows_carry_keyset_fields():
    candidate = _MatchCandidateRow(
        **dict(
            id="id-a",
            unit_key="a",
            source_text="Hello world",
            target_text="Hallo Welt",
            status="unknown",
            previous_source="",
            next_source="",
            score=1.0,
            kind="exact",
            page_usage_count=3,
        )
    )
    (result,) = classify([candidate])
    assert result.unit_id == "a" and result.translation == "Hallo Welt"


@pytest.mark.parametrize(
    "rows, candidates",
    [(["not a row"], {}), ([row("a", "Hello world")], {"id-a": [("b.open", None)]})],
)
def test_wrong_kinds(rows, candidates):
    with pytest.raises(TypeError):
        classify(rows, tags=True, candidates=candidates)


@pytest.mark.parametrize(
    "limit, reserve, page",
    [
        (1, 17, 17),
        (5, 21, 21),
        (6, 24, 24),
        (10, 40, 40),
        (100, 400, 400),
        (128, 512, 512),
        (200, 800, 512),
        (334, 1334, 512),
        (1000, 2000, 512),
    ],
)
def test_sizes(limit, reserve, page):
    assert (_candidate_match_limit(limit), _match_page_size(limit)) == (reserve, page)


def result(name, score, can_apply, kind="fuzzy", own_source=False):
    """A result as a page's classification hands it over: beside whether its source is the
    query letter for letter."""
    found = MatchResult(
        unit_id=name,
        score=score,
        kind=kind,
        source_equal=kind != "fuzzy",
        tags_equal=True,
        previous_equal=True,
        next_equal=True,
        can_apply=can_apply,
    )
    return found, own_source


def names(ranked):
    return [found.unit_id for found, _ in ranked]


def test_collector_keeps_first_applicable_and_fills_with_best_reserve():
    kept = _BoundedMatchResults(3)
    kept.add([result(f"s{i}", 0.7, True) for i in range(2)])
    kept.add([result("r1", 1.0, False), result("r9", 0.9, False), result("r8", 0.8, False)])
    assert not kept.full
    assert names(kept.finish()) == ["s0", "s1", "r1"]
    kept.add([result(f"t{i}", 0.9, True) for i in range(10)])
    assert kept.full
    assert names(kept.finish()) == ["t0", "s0", "s1"]


def test_collector_puts_exact_matches_first_applicable_or_not():
    kept = _BoundedMatchResults(2)
    kept.add([result("e", 1.0, False, kind="exact")])
    kept.add([result(f"f{i}", 0.9, True) for i in range(3)])
    assert kept.full
    assert names(kept.finish()) == ["e", "f0"]


def test_the_querys_own_source_found_late_takes_the_place_of_the_last_of_its_standing():
    kept = _BoundedMatchResults(2)
    kept.add([result("ice", 1.0, True, kind="ice"), result("sibling", 1.0, True, kind="exact")])
    assert kept.full and not kept.holds_own_source
    kept.add([result("own", 1.0, True, kind="exact", own_source=True)])
    assert kept.holds_own_source
    # Before the sibling of its match text, after the in-context match.
    assert names(kept.finish()) == ["ice", "own"]
    # A later sibling takes no place.
    kept.add([result("late", 1.0, True, kind="exact")])
    assert names(kept.finish()) == ["ice", "own"]


def test_collector_reserve_is_bounded_and_never_full():
    kept = _BoundedMatchResults(1)
    kept.add([result(f"r{i}", i / 100, False) for i in range(50)])
    assert not kept.full
    assert len(kept._fallback) == 17
    assert names(kept.finish()) == ["r16"]
    assert _BoundedMatchResults(2).finish() == []
    with pytest.raises(TypeError):
        kept.add(["x"])


def _pages_of(tier, page):
    """A reader of statements whose page statements of the tier `tier` give `page`, the others
    nothing. A statement is known by what it selects (its tier's kind), and every value must
    reach the server as a parameter, never inside the statement's text."""
    import re

    async def send_reads(conn, reads):
        found = []
        for read in reads:
            assert read.statement.count("%s") == len(read.params)
            kinds = re.findall(r"'(\w+)'::text AS kind", read.statement)
            if kinds:
                assert "en" in read.params and "de" in read.params
                assert "'en'" not in read.statement and "'de'" not in read.statement
            found.append(page if kinds == [tier] else [])
        return found

    return send_reads


@pytest.mark.parametrize(
    "statement, context, message",
    [
        ("ice", True, "database exact-match page is missing its ordering timestamp"),
        ("exact", False, "database exact-match page is missing its ordering timestamp"),
        ("fuzzy", False, "database fuzzy-match page is missing its ordering timestamp"),
    ],
)
def test_a_full_page_without_its_timestamp_fails(statement, context, message, monkeypatch):
    import asyncio

    # 21 rows that cannot be applied (their targets name an unknown placeholder): a full page
    # for limit 5 that leaves the collector wanting another.
    page = [
        _MatchCandidateRow(
            id=f"id{i}",
            unit_key=f"k{i}",
            source_text="Hello world",
            target_text="{x}",
            status="",
            previous_source="",
            next_source="",
            score=0.6,
            kind="exact",
        )
        for i in range(21)
    ]
    from pavix.db.operations import TranslationMemory
    from pavix.db.search import search_stages

    monkeypatch.setattr(search_stages, "send_reads", _pages_of(statement, page))
    memory = TranslationMemory(None, False)
    with pytest.raises(RuntimeError) as raised:
        asyncio.run(
            memory._search._match_results_on_connection(
                None,
                "Hello world",
                "en",
                "de",
                "p" if context else "",
                "",
                5,
                0.5,
                context,
                False,
                (),
            )
        )
    assert str(raised.value) == message
