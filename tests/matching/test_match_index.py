import pytest
from matching.match_reference import (
    catalogue_units,
    document_of,
    reference_candidates,
    reference_match_text,
)

from pavix.data.structure import Data


@pytest.fixture
def document():
    return document_of(
        [
            ("a", "Open the file", "Datei öffnen"),
            ("b", "open  THE file"),
            ("c", "Close the window"),
            ("d", "Open a window"),
            ("e", "Quit"),
        ]
    )


def test_indexes_are_built_on_first_use_and_then_reused(document):
    assert document._source_index is None
    document.fuzzy_find("Open the file")
    built = document._match_indexes()
    document.fuzzy_find("Close")
    assert all(now is then for now, then in zip(document._match_indexes(), built, strict=True))
    assert document._ids == ["a", "b", "c", "d", "e"]
    assert document._match_source_snapshot == [u.source for u in document.document.data.values()]


@pytest.mark.parametrize(
    ("change", "rebuilt"),
    [
        (lambda data: setattr(data["c"], "source", "Close the door"), True),
        (lambda data: setattr(data["c"], "target", "Fenster schließen"), False),
        (lambda data: setattr(data["c"], "comments", []), False),
        (lambda data: data.update(f=Data(source="New")), True),
        (lambda data: data.pop("e"), True),
        (lambda data: data.update(reversed(list(data.items()))), False),
    ],
)
def test_a_changed_source_or_unit_list_rebuilds_the_indexes(document, change, rebuilt):
    before = document._match_indexes()
    change(document.document.data)
    assert document._match_indexes_are_current() is not rebuilt
    assert (document._match_indexes()[0] is not before[0]) is rebuilt


def test_a_reordered_document_rebuilds_the_indexes(document):
    before = document._match_indexes()[0]
    data = document.document.data
    reordered = dict(reversed(list(data.items())))
    data.clear()
    data.update(reordered)
    assert not document._match_indexes_are_current()
    assert document._match_indexes()[0] is not before
    assert document._ids == ["e", "d", "c", "b", "a"]


def test_dropped_indexes_are_rebuilt(document):
    document._match_indexes()
    document._positions = {"a": 0}
    document._reset_match_indexes()
    source_index, normalized, tokens = document._match_indexes()
    assert document._positions is None
    assert source_index["open the file"] == ["a", "b"]


def test_index_contents(document):
    source_index, normalized, tokens = document._match_indexes()
    assert dict(normalized) == {
        unit_id: reference_match_text(unit.source)
        for unit_id, unit in document.document.data.items()
    }
    assert source_index["open the file"] == ["a", "b"]
    assert source_index["absent"] == []
    assert "absent" not in source_index
    assert len(source_index) == 4
    assert tokens["window"] == {"c", "d"}
    assert tokens["absent"] == set()
    assert set(tokens) == {"open", "the", "file", "close", "window", "a", "quit"}


@pytest.mark.parametrize(
    ("query", "exclude", "most", "exclude_source", "expected"),
    [
        # Most shared tokens first; equal counts in the order they were first counted.
        ("close the window", set(), 10, None, ["c", "a", "b", "d"]),
        ("close the window", {"c", "unknown"}, 10, None, ["a", "b", "d"]),
        ("close the window", set(), 2, None, ["c", "a"]),
        ("open the file", set(), 10, "open the file", ["d", "c"]),
        # Nothing shared, or no tokens at all: document order.
        ("zzz", set(), 3, None, ["a", "b", "c"]),
        ("", {"a"}, 10, "open the file", ["c", "d", "e"]),
        ("open", set(), 0, None, []),
    ],
)
def test_candidate_ids(document, query, exclude, most, exclude_source, expected):
    assert document._candidate_ids(query, exclude, most, exclude_source) == expected


def test_candidate_ids_follow_the_shared_token_counts(corpus_catalogues):
    units = catalogue_units(corpus_catalogues[3], 500)
    document = document_of(units)
    _, normalized, _ = document._match_indexes()
    texts = dict(normalized)
    for _, source, _ in units[::41]:
        query = reference_match_text(source)
        assert document._candidate_ids(query, set(), 50, query) == reference_candidates(
            texts, query, 50
        )


def test_a_failed_build_stores_nothing():
    document = document_of([("ok", "Fine"), ("bad", "%s" * 5000)])
    with pytest.raises(ValueError, match="occurrence"):
        document.fuzzy_find("Fine")
    assert (document._source_index, document._ids, document._match_source_snapshot) == (
        None,
        None,
        None,
    )


@pytest.mark.parametrize(
    ("data", "expected"),
    [
        ({"a": "not a unit"}, "pavix.data.structure.Data"),
        ({1: Data(source="x")}, "unit id: str"),
    ],
)
def test_entries_that_are_no_units(data, expected):
    document = document_of([])
    document.document.data.update(data)
    with pytest.raises(TypeError, match=expected):
        document.fuzzy_find("x")


def test_a_large_document_is_indexed_as_unit_by_unit(corpus_catalogues):
    from pavix._matching.document import _canonical_match_text

    # Large enough that the build is shared among threads.
    sources = [source for _, source, _ in catalogue_units(corpus_catalogues[5], 2000)]
    document = document_of([(f"u{n}", sources[n % len(sources)] + f" {n}") for n in range(20000)])
    _, normalized, _ = document._match_indexes()
    assert dict(normalized) == {
        unit_id: _canonical_match_text(unit.source).text
        for unit_id, unit in document.document.data.items()
    }


def test_a_failure_anywhere_in_a_large_document_fails_the_build():
    document = document_of([(f"u{n}", f"Text {n}") for n in range(20000)])
    document.document.data["u15000"].source = "%s" * 5000
    with pytest.raises(ValueError, match="occurrence"):
        document._match_indexes()
    assert document._source_index is None


@pytest.mark.parametrize(
    ("sources", "holds"),
    [
        (["plain", "Copy {PAVIX_P1} files"], True),
        (["{PAVIX_P12}"], True),
        (["{PAVIX_P0}", "{PAVIX_P01}", "{PAVIX_P1", "PAVIX_P1}", "{pavix_p1}"], False),
        ([], False),
    ],
)
def test_the_index_knows_whether_a_source_holds_a_projected_token(sources, holds):
    from pavix.pavixcore import matching

    data = {f"u{n}": Data(source=text) for n, text in enumerate(sources)}
    assert matching.MatchIndex(data).holds_projected_tokens is holds
