import re

import pytest
from matching.match_reference import (
    catalogue_units,
    document_of,
    reference_applies,
    reference_match_text,
    reference_normalize,
    reference_ratio,
    reference_translation,
)

from pavix.data.structure import AdjacentContext, Data, Tags
from pavix.data.tag_types import TieData, TieType


def test_match_equals_a_difflib_reading_of_every_field(corpus_catalogues):
    units = catalogue_units(corpus_catalogues[2], 300)
    document = document_of(units)
    data = document.document.data
    queries = [source for _, source, _ in units[::37]] + ["%s of %d", "Cancel", ""]
    for query in queries:
        for unit_id, source, _ in units[::11]:
            found = document.match(query, unit_id)
            equal = reference_match_text(query) == reference_match_text(source)
            translation = reference_translation(data[unit_id], query)
            assert (
                found.unit_id,
                found.kind,
                found.score,
                found.source_equal,
                found.translation,
                found.can_apply,
                found.tags_equal and found.previous_equal and found.next_equal,
            ) == (
                unit_id,
                "exact" if equal else "fuzzy",
                reference_ratio(reference_match_text(query), reference_match_text(source)),
                equal,
                translation,
                reference_applies(translation, query),
                True,
            )


def _bold():
    return Tags(
        source_tag_map={
            "1": TieData(id="1", type=TieType.B_OPEN, order=0, pair_id="b"),
            "2": TieData(id="2", type=TieType.B_CLOSE, order=1, pair_id="b"),
        }
    )


@pytest.fixture
def document():
    unit = Data(
        source="Save the file",
        target="Datei speichern",
        tags=_bold(),
        previous_context=AdjacentContext(source="File  MENU"),
        next_context=None,
    )
    return document_of([("save", unit), ("bare", Data(source="Save the file"))])


BOLD = (("b.open", "b"), ("b.close", "b"))


@pytest.mark.parametrize(
    ("arguments", "expected"),
    [
        # (previous, next, signature, require_context, require_tags) ->
        # (kind, score, tags_equal, previous_equal, next_equal, can_apply)
        ((None, None, None, False, False), ("exact", 1.0, True, True, True, True)),
        ((None, None, None, True, False), ("exact", 1.0, True, False, False, True)),
        (("file menu", "", None, True, False), ("ice", 1.0, True, True, True, True)),
        (("file menu", None, None, True, False), ("exact", 1.0, True, True, False, True)),
        (("Edit menu", "", None, True, False), ("exact", 1.0, True, False, True, True)),
        ((None, None, None, False, True), ("exact", 1.0, False, True, True, False)),
        ((None, None, BOLD, False, True), ("ice", 1.0, True, True, True, True)),
        ((None, None, BOLD[:1], False, True), ("exact", 1.0, False, True, True, False)),
        (("file menu", "", BOLD, True, True), ("ice", 1.0, True, True, True, True)),
        # Context and tags are not compared unless asked for.
        (("Edit", "x", (), False, False), ("exact", 1.0, True, True, True, True)),
    ],
)
def test_context_and_tags(document, arguments, expected):
    previous, next_, signature, require_context, require_tags = arguments
    found = document.match(
        "save  the FILE", "save", previous, next_, signature, require_context, require_tags
    )
    assert (
        found.kind,
        found.score,
        found.tags_equal,
        found.previous_equal,
        found.next_equal,
        found.can_apply,
    ) == expected


def test_in_context_exact_scores_one_whatever_the_ratio(document):
    found = document.match("Save the file", "save", tag_signature=BOLD, require_tags=True)
    assert (found.kind, found.score) == ("ice", 1.0)


def test_a_fuzzy_match_is_never_in_context(document):
    found = document.match("Save a file", "save", "file menu", "", BOLD, True, True)
    assert found.kind == "fuzzy"
    assert found.score == reference_ratio("save a file", "save the file")


def test_a_unit_without_translation_cannot_apply(document):
    found = document.match("Save the file", "bare")
    assert (found.kind, found.translation, found.can_apply) == ("exact", None, False)


def test_an_unknown_unit_is_a_key_error(document):
    with pytest.raises(KeyError, match="missing"):
        document.match("Save", "missing")


@pytest.mark.parametrize(
    ("arguments", "expected"),
    [
        ((3, "save"), "source: str"),
        (("Save", 3), "unit_id: str"),
        (("Save", "save", b"x"), "previous_source: str or None"),
        (("Save", "save", None, 1), "next_source: str or None"),
        (("Save", "save", None, None, ["b.open"]), "tag_signature: tuple or None"),
        (("Save", "save", None, None, None, 1), "require_context: bool"),
        (("Save", "save", None, None, None, False, None), "require_tags: bool"),
    ],
)
def test_arguments_of_the_wrong_type(document, arguments, expected):
    # The argument is named as the call has always named it, the unit's id "unit_id".
    with pytest.raises(TypeError, match=f"^{re.escape(expected)} object expected; got "):
        document.match(*arguments)


def test_context_texts_are_normalized_not_canonicalized():
    unit = Data(source="Next", previous_context=AdjacentContext(source="Page %s"))
    document = document_of([("next", unit)])
    assert document.match("Next", "next", "PAGE  %s", "", require_context=True).previous_equal
    assert not document.match("Next", "next", "Page %1$s", "", require_context=True).previous_equal
    assert reference_normalize("PAGE  %s") == "page %s"


def test_match_after_the_document_changed_reads_the_current_sources(document):
    document.fuzzy_find("Save the file")
    data = document.document.data
    data["save"].source = "Print the page"
    data["added"] = Data(source="Save  the FILE", target="Datei speichern")
    assert document.match("Save the file", "save").kind == "fuzzy"
    assert document.match("Print the page", "save").kind == "exact"
    assert document.match("Save the file", "added").kind == "exact"
