import pytest
from hypothesis import given, settings
from hypothesis import strategies as st
from matching.argument_cases import (
    EXACT_CASES,
    NEIGHBOURS,
    expect_ranked,
    write_ranked_catalogue,
)
from matching.match_reference import catalogue_units, document_of, reference_fuzzy_find

from pavix import Pavix
from pavix.importers import import_po

# Queries that meet a catalogue in every way: a source as it stands, one in other letter case
# and spacing, one with a word changed, one sharing a single word, one sharing none.
QUERY_EDITS = [
    lambda source: source,
    lambda source: "  " + source.upper().replace(" ", "\t") + " ",
    lambda source: source.replace(" ", " new ", 1),
    lambda source: source.split()[0] if source.split() else "x",
    lambda source: "qqqq zzzz",
]


def _summary(results):
    return [(r.unit_id, r.kind, r.score, r.translation) for r in results]


@pytest.mark.parametrize(("limit", "threshold"), [(10, 0.0), (3, 0.6), (1, 0.0), (25, 0.9)])
def test_fuzzy_find_equals_a_difflib_scan_of_every_unit(corpus_catalogues, limit, threshold):
    units = catalogue_units(corpus_catalogues[0], 400) + catalogue_units(corpus_catalogues[1], 400)
    document = document_of(units)
    data = document.document.data
    for _, source, _ in units[::53]:
        for edit in QUERY_EDITS:
            query = edit(source)
            assert _summary(document.fuzzy_find(query, limit, threshold)) == reference_fuzzy_find(
                data, query, limit, threshold
            ), query


@pytest.fixture
def small_document():
    return document_of(
        [
            ("open", "Open the file", "Datei öffnen"),
            ("open-again", "OPEN  the file", "Die Datei öffnen"),
            ("close", "Close the file", "Datei schließen"),
            ("save", "Save the file as %s", "Datei als %s speichern"),
            ("untranslated", "Open the folder"),
            ("other", "Quit"),
        ]
    )


@pytest.mark.parametrize(
    ("limit", "threshold", "message"),
    [
        (0, 1.5, "limit must be at least 1"),
        (-3, 0.5, "limit must be at least 1"),
        (1, 1.5, "threshold must be between 0.0 and 1.0"),
        (1, -0.1, "threshold must be between 0.0 and 1.0"),
    ],
)
def test_bad_limits_and_thresholds(small_document, limit, threshold, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        small_document.fuzzy_find("Open the file", limit, threshold)


@pytest.mark.parametrize(
    ("arguments", "expected"),
    [
        ((b"Open",), "source: str"),
        (("Open", 1.0), "limit: int"),
        (("Open", 1, "0.5"), "threshold: float"),
    ],
)
def test_arguments_of_the_wrong_type(small_document, arguments, expected):
    with pytest.raises(TypeError, match=expected):
        small_document.fuzzy_find(*arguments)


def test_threshold_bounds_are_accepted_and_one_keeps_only_exact_matches(small_document):
    assert [r.unit_id for r in small_document.fuzzy_find("open the FILE", 10, 1.0)] == [
        "open",
        "open-again",
    ]
    # Every unit sharing a token with the query qualifies at 0.0; "Quit" shares none.
    found = small_document.fuzzy_find("open the file", 10, 0.0)
    assert sorted(r.unit_id for r in found) == [
        "close",
        "open",
        "open-again",
        "save",
        "untranslated",
    ]


def test_a_threshold_equal_to_the_score_qualifies(small_document):
    score = small_document.match("Open the file", "close").score
    found = small_document.fuzzy_find("Open the file", 10, score)
    assert "close" in [r.unit_id for r in found]
    assert min(r.score for r in found) == score


def test_enough_exact_matches_end_the_search():
    document = document_of(
        [(f"u{n}", "Same text", f"T{n}") for n in range(6)] + [("near", "Same texts", "X")]
    )
    found = document.fuzzy_find("same  TEXT", 4)
    assert [(r.unit_id, r.kind, r.score) for r in found] == [
        (f"u{n}", "exact", 1.0) for n in range(4)
    ]


@pytest.mark.parametrize(
    ("exact", "expected"),
    [
        *EXACT_CASES,
        pytest.param([("one", "Copy %s to %s", "")], [("exact", None)], id="untranslated"),
    ],
)
def test_exact_matches_rank_before_fuzzy_ones_applicable_or_not(tmp_path, exact, expected):
    query = "Copy %s to %s"
    document = document_of(
        [(context, msgid, msgstr or None) for context, msgid, msgstr in exact]
        + [(msgid, msgid, msgstr) for msgid, msgstr in NEIGHBOURS]
    )
    found = document.fuzzy_find(query, limit=3)
    expect_ranked(found, expected)
    assert _summary(found) == reference_fuzzy_find(document.document.data, query, 3, 0.0)
    # Read from a catalogue, with its placeholders projected.
    catalogue = Pavix(import_po(str(write_ranked_catalogue(tmp_path / "ranked.po", exact))))
    expect_ranked(catalogue.fuzzy_find(query, limit=3), expected)


def test_exact_matches_that_cannot_apply_are_kept_up_to_a_bound():
    document = document_of([(f"u{n}", "Same text") for n in range(40)])
    found = document.fuzzy_find("Same text", 2)
    assert [r.unit_id for r in found] == ["u0", "u1"]


def test_an_empty_document_finds_nothing():
    assert document_of([]).fuzzy_find("Anything") == []


def test_a_query_sharing_no_token_is_scored_against_the_first_units(small_document):
    found = small_document.fuzzy_find("zzz", 10)
    assert {r.unit_id for r in found} == {
        "open",
        "open-again",
        "close",
        "save",
        "untranslated",
        "other",
    }
    assert all(r.kind == "fuzzy" for r in found)


@pytest.mark.parametrize(
    ("query", "unit", "kind"),
    [
        ("Delete %1$s?", "Delete %s?", "exact"),
        ("Open {name}", "Open {0}", "exact"),
        ("Delete {0}?", "Delete %s?", "fuzzy"),
    ],
)
def test_placeholders_in_other_written_forms(query, unit, kind):
    document = document_of(
        [("unit", unit, unit.replace("Delete", "Löschen").replace("Open", "Öffnen"))]
    )
    [found] = document.fuzzy_find(query)
    assert found.kind == kind


@pytest.mark.parametrize(
    ("unit", "target", "query", "translation", "reformed"),
    [
        ("Open {0}", "Öffnen {0}", "Open {name}", "Öffnen {name}", True),
        ("Delete %s?", "Löschen %s?", "Delete %1$s?", "Löschen %s?", False),
        # Placeholders of another family do not fit: no translation, and the match cannot apply.
        ("Delete %s?", "Löschen %s?", "Delete {0}?", None, False),
    ],
)
def test_the_translation_takes_the_querys_placeholders(unit, target, query, translation, reformed):
    [found] = document_of([("unit", unit, target)]).fuzzy_find(query)
    assert (found.translation, found.placeholders_reformed, found.can_apply) == (
        translation,
        reformed,
        translation is not None,
    )


def test_a_unit_changed_after_the_build_is_never_found_by_its_old_text(small_document):
    small_document.fuzzy_find("Open the file")
    small_document.document.data["open"].source = "Print the page"
    small_document.document.data["late"] = small_document.document.data.pop("other")
    small_document.document.data["late"].source = "Open the file"
    found = {r.unit_id: r for r in small_document.fuzzy_find("Open the file", 10, 1.0)}
    assert sorted(found) == ["late", "open-again"]
    assert small_document.match("Open the file", "open").kind == "fuzzy"


@settings(max_examples=150, deadline=None)
@given(
    st.lists(
        st.tuples(
            st.lists(
                st.sampled_from(["open", "Open", "file", "the", "%s", "{0}", "a"]), max_size=5
            ),
            st.sampled_from([None, "Datei", "Datei %s", "{0} Datei"]),
        ),
        max_size=30,
    ),
    st.lists(st.sampled_from(["open", "file", "the", "%s", "{0}", "x"]), max_size=4),
    st.integers(min_value=1, max_value=4),
    st.sampled_from([0.0, 0.3, 0.5, 1.0]),
)
def test_fuzzy_find_equals_a_difflib_scan_on_small_vocabularies(units, query, limit, threshold):
    document = document_of(
        [(f"u{n}", " ".join(words), target) for n, (words, target) in enumerate(units)]
    )
    source = " ".join(query)
    assert _summary(document.fuzzy_find(source, limit, threshold)) == reference_fuzzy_find(
        document.document.data, source, limit, threshold
    )


@pytest.mark.parametrize(("limit", "found"), [(1, False), (6, True)])
def test_at_most_the_candidate_bound_is_scored(limit, found):
    # Every unit shares one token with the query, so candidates come in document order; the
    # best unit stands beyond the first 1000 of them, within max(200 * limit, 1000) for 6.
    units = [(f"u{n}", f"alpha {n:04d} filler text", "T") for n in range(1100)]
    units[1050] = ("best", "alpha betagamma", "T")
    found_ids = [r.unit_id for r in document_of(units).fuzzy_find("alpha beta gamma", limit)]
    assert ("best" in found_ids) is found


def test_translations_that_do_not_fit_give_way_to_lower_scores_that_do():
    # The best-scoring units have translations whose placeholders the query lacks.
    units = [(f"near{n}", f"Delete the file now %s {n}", "Löschen %s") for n in range(40)]
    units.append(("far", "Erase the file", "Datei löschen"))
    document = document_of(units)
    found = document.fuzzy_find("Delete the file now", 3)
    assert [r.unit_id for r in found][0] == "far"
    assert _summary(found) == reference_fuzzy_find(
        document.document.data, "Delete the file now", 3, 0.0
    )


def test_documents_searched_from_several_threads_give_the_results_of_one(corpus_catalogues):
    from concurrent.futures import ThreadPoolExecutor

    units = catalogue_units(corpus_catalogues[4], 300)
    queries = [source.replace(" ", " new ", 1) for _, source, _ in units[::29]]

    def search(_):
        document = document_of(units)
        return [_summary(document.fuzzy_find(query)) for query in queries]

    alone = search(None)
    with ThreadPoolExecutor(4) as pool:
        assert list(pool.map(search, range(8))) == [alone] * 8
