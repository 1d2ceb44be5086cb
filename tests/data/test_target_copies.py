"""Per-locale copies of units: the copies built into the record classes directly agree with
the copies made attribute by attribute, and units holding other objects take that path."""

import pytest

from pavix.data import targets
from pavix.data.structure import (
    BaseStructure,
    CodePart,
    Data,
    Meta,
    Tags,
    TargetData,
    TargetTags,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType
from pavix.importers import import_po, import_tmx, import_xliff

T = TranslationStatus


@pytest.fixture(scope="module")
def corpus_documents(corpus):
    """Every corpus catalogue, and one document joining all PO catalogues, whose units carry
    a target per language (with the catalogue's statuses, inline codes, plural forms and
    extensions)."""
    documents = {}
    joined = {}
    for path in sorted((corpus / "po").glob("*.po")):
        document = import_po(str(path), progress=False)
        documents[path.name] = document
        locale = path.stem.split(".", 1)[1]
        for unit_id, data in document.data.items():
            unit = joined.setdefault(
                unit_id,
                Data(
                    data.source,
                    data.target,
                    plural=data.plural,
                    tags=data.tags,
                    comments=data.comments,
                ),
            )
            side = None
            if data.tags is not None:
                side = TargetTags(data.tags.target_tag_map, data.tags.target_parts)
            unit.targets[locale] = TargetData(
                data.target,
                data.status,
                tags=side,
                plural=data.plural,
                comments=data.comments,
                extensions=data.extensions,
            )
    documents["tmx"] = import_tmx(str(corpus / "tmx" / "glib20.pl.tmx"), progress=False)
    documents["xliff"] = import_xliff(str(corpus / "xliff" / "glib20.pl.xlf"), progress=False)
    documents["joined"] = BaseStructure(
        source_locale="en", target_locale="ar", data=joined, target_locales=("ar", "pl")
    )
    return documents


def objectwise_select(document, locale, include_missing):
    kept = {}
    for unit_id, unit in document.data.items():
        selected = unit.targets.get(locale)
        # The legacy target speaks for the document's target locale, or for every locale when
        # the document has none; an entry of the locale comes first.
        keep = (
            selected is None
            and unit.target is not None
            and document.target_locale in (None, locale)
        )
        if selected is None and not keep and not include_missing:
            continue
        kept[unit_id] = targets._clone_objects_for_target(unit, selected, keep_legacy=keep)
    return kept


@pytest.mark.parametrize("include_missing", [True, False])
def test_corpus_split_equals_the_objectwise_copies(corpus_documents, include_missing):
    for name, document in corpus_documents.items():
        locales = targets._unique_locales(
            [*document.target_locales, "zz", *(document.target_locale or "",)]
        )
        for locale in locales:
            split = targets.split_targets(document, (locale,), include_missing=include_missing)
            expected = objectwise_select(document, locale, include_missing)
            assert split[locale].data == expected, (name, locale)
            assert list(split[locale].data) == list(expected), (name, locale)


def test_corpus_copies_equal_the_objectwise_copies(corpus_documents):
    for name, document in corpus_documents.items():
        for unit_id, unit in document.data.items():
            for selected in [None, *unit.targets.values()]:
                for keep_legacy in (False, True):
                    copy = targets._clone_for_target(unit, selected, keep_legacy=keep_legacy)
                    expected = targets._clone_objects_for_target(
                        unit, selected, keep_legacy=keep_legacy
                    )
                    assert copy == expected, (name, unit_id)


def test_corpus_has_tags_and_several_targets(corpus_documents):
    # The comparisons above are worth something only over units with these parts.
    assert any(u.tags for u in corpus_documents["xliff"].data.values())
    assert any(len(u.targets) > 5 for u in corpus_documents["joined"].data.values())
    joined = corpus_documents["joined"].data.values()
    assert any(u.plural for u in joined)
    assert any(t.plural and t.tags for u in joined for t in u.targets.values())
    assert any(u.target is not None and "ar" not in u.targets for u in joined)


class LookAlikeTie:
    """Read by its attributes, as the general path reads tag entries."""

    id = "7"
    type = TieType.BR
    attributes = {"x": "1"}
    attribute_data = ""
    position = 0
    order = 0
    pair_id = None
    original_name = None
    original_text = None


class TagMap(dict):
    pass


def unit_with_source_tags(source_tag_map=None, source_parts=None):
    tags = Tags(source_tag_map or {}, {}, source_parts or [], [])
    return Data("s", None, {"de": TargetData("z", T.REVIEWED)}, tags=tags)


@pytest.mark.parametrize(
    ("unit", "expected_tags"),
    [
        pytest.param(
            unit_with_source_tags({"7": LookAlikeTie()}, [CodePart("7")]),
            Tags({"7": TieData("7", TieType.BR, {"x": "1"})}, {}, [CodePart("7")], []),
            id="look-alike-tie",
        ),
        pytest.param(
            unit_with_source_tags(TagMap({"1": TieData("1", TieType.BR)})),
            Tags({"1": TieData("1", TieType.BR)}, {}, [], []),
            id="dict-subclass",
        ),
    ],
)
def test_units_holding_other_objects_are_copied_by_attribute(unit, expected_tags):
    copy = targets._clone_for_target(unit, unit.targets["de"], keep_legacy=False)
    assert copy == Data("s", "z", status=T.REVIEWED, tags=expected_tags)
    assert type(copy.tags.source_tag_map) is dict
    split = targets.select_target(
        BaseStructure(source_locale="en", target_locale=None, data={"u": unit}), "de"
    )
    assert split.data == {"u": copy}


@pytest.mark.parametrize(
    "parts", [["text"], [TextPart("a"), None]], ids=["str-member", "none-member"]
)
def test_a_foreign_part_is_a_type_error(parts):
    unit = unit_with_source_tags(source_parts=parts)
    with pytest.raises(TypeError, match="TextPart"):
        targets._clone_for_target(unit, None, keep_legacy=True)
    document = BaseStructure(source_locale="en", target_locale=None, data={"u": unit})
    with pytest.raises(TypeError, match="TextPart"):
        targets.select_target(document, "de")


def test_map_values_are_shared_and_maps_are_new():
    value = ["shared"]
    tie = TieData("1", TieType.BR, attributes={"a": value})
    unit = Data(
        "s",
        tags=Tags({"1": tie}, {}, [CodePart("1")], []),
        meta=Meta(extensions={"m": value}),
        extensions={"e": value},
    )
    entry = TargetData("z", tags=TargetTags({"2": tie}, [CodePart("2")]), extensions={"t": value})
    copy = targets._clone_for_target(unit, entry, keep_legacy=False)
    assert copy.extensions["e"] is value and copy.extensions["t"] is value
    assert copy.meta.extensions["m"] is value
    assert copy.tags.source_tag_map["1"].attributes["a"] is value
    assert copy.tags.target_tag_map["2"].attributes["a"] is value
    assert copy.extensions is not unit.extensions
    assert copy.tags.target_tag_map["2"] is not tie
    assert copy.tags.target_tag_map["2"].attributes is not tie.attributes


def test_fields_never_read_are_copied_as_their_defaults():
    # A fresh unit's meta, maps and lists are made on first read; the copy must not depend
    # on whether they were.
    copy = targets._clone_for_target(Data("s"), TargetData("z"), keep_legacy=False)
    assert copy == Data("s", "z", meta=Meta())
    copy.meta.extensions["k"] = "v"
    assert targets._clone_for_target(Data("s"), None, keep_legacy=False) == Data("s", status=T.NEW)
