"""The stored format of a unit: what the rows of each target locale hold, and what a unit
rebuilt from stored rows holds, without a server."""

import json
import uuid

import pytest

from pavix.data.structure import (
    AdjacentContext,
    BaseStructure,
    CodePart,
    Comment,
    Data,
    Meta,
    Origin,
    Plural,
    PluralCategory,
    StreamingStructure,
    Tags,
    TargetData,
    TargetTags,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData, TieType
from pavix.database import deserialize_unit, iter_serialized_units, serialize_unit
from pavix.db.models import (
    CommentFetchRow,
    PartFetchRow,
    TagFetchRow,
    UnitFetchRow,
    UnitWithChildren,
)


def tie(key, original_text=None, pair_id=None, **fields):
    return TieData(
        id="ignored-" + key,
        type=fields.pop("type", TieType.B_OPEN),
        attributes=fields.pop("attributes", {}),
        attribute_data=fields.pop("attribute_data", ""),
        position=fields.pop("position", 0),
        order=fields.pop("order", 0),
        pair_id=pair_id,
        original_text=original_text,
        **fields,
    )


def target(text, status=TranslationStatus.UNKNOWN, **fields):
    values = dict(tags=None, plural=None, meta=Meta(), comments=[], extensions={})
    values.update(fields)
    return TargetData(text=text, status=status, **values)


def note(text, project=None, system=None):
    origin = Origin(system=system, project=project, creator_id=None)
    return Comment(context=text, timestamp=None, origin=origin, context_key=None, extensions={})


def rows_of(data, target_locale="de", **document_fields):
    doc = BaseStructure(
        source_locale="en", target_locale=target_locale, data={"k": data}, **document_fields
    )
    return list(iter_serialized_units(doc))


def stored_json(value):
    """A JSON value as the server gives it back: through its text."""
    return json.loads(json.dumps(value))


def fetched(row_set):
    """The rows a reader gets back for a row set, JSON columns through their text."""
    u = row_set.unit
    unit = UnitFetchRow(
        id=u.id,
        unit_key=u.unit_key,
        source_text=u.source_text,
        target_text=u.target_text,
        source_locale=u.source_locale,
        target_locale=u.target_locale,
        status=u.status,
        previous_source=u.previous_source,
        next_source=u.next_source,
        usage_count=u.usage_count,
        plural_variant=u.plural_variant,
        plural_count=u.plural_count,
        plural_category=u.plural_category,
        extensions=stored_json(u.extensions),
        project=u.project,
        domain=u.domain,
    )
    tags = [
        TagFetchRow(
            u.id, t.source_locale, t.tag_id, t.tag_type, t.position, t.tag_order,
            t.attribute_data, t.pair_id, t.original_name, t.original_text,
            stored_json(t.attributes), t.is_source,
        )
        for t in row_set.tags
    ]  # fmt: skip
    parts = [
        PartFetchRow(u.id, p.source_locale, p.is_source, p.position, p.part_type, p.value)
        for p in row_set.parts
    ]
    comments = [
        CommentFetchRow(
            u.id, c.source_locale, c.context, c.timestamp, c.context_key, c.system, c.project,
            c.creator_id, stored_json(c.extensions),
        )
        for c in row_set.comments
    ]  # fmt: skip
    return UnitWithChildren(unit=unit, tags=tags, parts=parts, comments=comments)


def test_each_target_gives_a_row_set_of_its_own_view():
    unit_tags = Tags(source_tag_map={"1": tie("1")}, source_parts=[CodePart("1"), TextPart("Hi")])
    data = Data(
        source="Hi",
        target="never stored",
        status=TranslationStatus.DRAFT,
        tags=unit_tags,
        meta=Meta(usage_count=3, created="2020", extensions={"a": "unit", "b": "unit"}),
        comments=[note("unit note")],
        extensions={"x": "unit", "y": "unit"},
        targets={
            "de": target("Hallo"),
            "fr": target(
                "Salut",
                status=TranslationStatus.APPROVED,
                meta=Meta(last_used="2024", extensions={"b": "fr"}),
                comments=[note("fr note")],
                extensions={"y": "fr"},
                tags=TargetTags(tag_map={"9": tie("9")}, parts=[CodePart("9")]),
            ),
            "pl": target(None, plural=Plural(variant="few", count=2, category=None, extensions={})),
        },
    )
    sets = rows_of(data)
    assert [(s.unit.target_locale, s.unit.target_text) for s in sets] == [
        ("de", "Hallo"),
        ("fr", "Salut"),
        ("pl", None),
    ]
    ids = [value for s in sets for value in (s.unit.load_id, s.unit.id)]
    assert len(set(ids)) == 6 and all(uuid.UUID(value).version == 4 for value in ids)
    assert all(str(uuid.UUID(value)) == value for value in ids)
    de, fr, pl = sets
    assert [s.unit.status for s in sets] == ["draft", "approved", "draft"]
    assert [[c.context for c in s.comments] for s in sets] == [["unit note"], ["fr note"]] * 1 + [
        ["unit note"]
    ]
    assert de.unit.extensions["_pavix_meta"] == {
        "usage_count": 3,
        "created": "2020",
        "extensions": {"a": "unit", "b": "unit"},
    }
    assert fr.unit.extensions["_pavix_meta"] == {
        "usage_count": 3,
        "last_used": "2024",
        "created": "2020",
        "extensions": {"a": "unit", "b": "fr"},
    }
    assert (de.unit.extensions["y"], fr.unit.extensions["y"]) == ("unit", "fr")
    assert [(t.tag_id, t.is_source) for t in fr.tags] == [("1", True), ("9", False)]
    assert [(t.tag_id, t.is_source) for t in de.tags] == [("1", True)]
    assert [(p.is_source, p.position, p.part_type, p.value) for p in fr.parts] == [
        (True, 0, "code", "1"),
        (True, 1, "text", "Hi"),
        (False, 0, "code", "9"),
    ]
    assert (pl.unit.plural_variant, pl.unit.plural_count, pl.unit.plural_category) == ("few", 2, "")
    assert pl.unit.extensions["_pavix_plural_present"] is True
    assert "_pavix_plural_present" not in de.unit.extensions
    assert all(row.load_id == fr.unit.load_id for row in fr.tags + fr.parts + fr.comments)


@pytest.mark.parametrize(
    ("data", "target_locale", "expected"),
    [
        (Data(source="a"), None, {"target_locale": "", "target_text": None}),
        (Data(source="a", target=""), "de", {"target_locale": "de", "target_text": ""}),
        (Data(source="a", meta=Meta(usage_count=0)), "de", {"usage_count": 0}),
        (
            Data(source="a", plural=Plural(variant="", count=None, category=None, extensions={})),
            "de",
            {"plural_variant": "", "plural_count": None, "plural_category": ""},
        ),
        (
            Data(
                source="a",
                plural=Plural(variant="v", count=5, category=PluralCategory.MANY, extensions={}),
            ),
            "de",
            {"plural_variant": "v", "plural_count": 5, "plural_category": "many"},
        ),
        (
            Data(source="a", previous_context=AdjacentContext(unit_id=None, source="before")),
            "de",
            {"previous_source": "before", "next_source": ""},
        ),
    ],
)
def test_unit_row_columns(data, target_locale, expected):
    (row_set,) = rows_of(data, target_locale)
    assert {name: getattr(row_set.unit, name) for name in expected} == expected


@pytest.mark.parametrize(
    ("data", "expected"),
    [
        (Data(source="a"), {}),
        (Data(source="a", meta=Meta(usage_count=0)), {"_pavix_meta": {"usage_count": 0}}),
        (
            Data(source="a", plural=Plural(variant="", count=None, category=None, extensions={})),
            {"_pavix_plural_present": True},
        ),
        (
            Data(
                source="a", plural=Plural(variant="", count=1, category=None, extensions={"e": "f"})
            ),
            {"_pavix_plural_present": True, "_pavix_plural_extensions": {"e": "f"}},
        ),
        # A context of its source alone travels in its column only.
        (Data(source="a", next_context=AdjacentContext(unit_id=None, source="after")), {}),
        (
            Data(
                source="a",
                previous_context=AdjacentContext(
                    unit_id="u", source=None, target="", extensions={"k": "v"}
                ),
            ),
            {
                "_pavix_previous_context": {
                    "unit_id": "u",
                    "target": "",
                    "extensions": {"k": "v"},
                }
            },
        ),
        # A unit extension under a reserved key stays unless the codec writes that key.
        (Data(source="a", extensions={"_pavix_meta": "mine"}), {"_pavix_meta": "mine"}),
        (
            Data(source="a", extensions={"_pavix_meta": "mine"}, meta=Meta(created="c")),
            {"_pavix_meta": {"created": "c"}},
        ),
        (
            Data(
                source="a",
                tags=Tags(
                    source_tag_map={"1": tie("1", ""), "2": tie("2", None), "3": tie("3", "x")},
                    target_tag_map={"4": tie("4", "")},
                    source_parts=[],
                    target_parts=[],
                ),
            ),
            {"_pavix_tag_original_text_presence": {"source": ["1"], "target": ["4"]}},
        ),
        (Data(source="a", tags=Tags(source_tag_map={}, source_parts=[])), {}),
    ],
)
def test_extensions_object_of_the_unit_row(data, expected):
    (row_set,) = rows_of(data)
    assert row_set.unit.extensions == expected
    if data.tags is not None:
        assert all(t.original_text in ("", "x") for t in row_set.tags)


@pytest.mark.parametrize(
    ("project_argument", "extensions", "comments", "expected"),
    [
        ("arg", {"project": "ext"}, [note("n", project="c")], "arg"),
        ("", {"project": "ext"}, [note("n", project="c")], "ext"),
        ("", {"project": ""}, [note("n"), note("n", project="c")], "c"),
        # An empty project on the first origin that has one ends the search.
        ("", {}, [note("n", project=""), note("n", project="later")], ""),
    ],
)
def test_project_comes_from_argument_then_extension_then_comments(
    project_argument, extensions, comments, expected
):
    data = Data(source="a", extensions=extensions, comments=comments)
    assert serialize_unit("k", data, "en", "de", project=project_argument).unit.project == expected


def test_walk_errors_name_the_wrong_kind():
    with pytest.raises(TypeError):
        iter_serialized_units({"k": Data(source="a")})
    with pytest.raises(TypeError):
        rows_of(Data(source="a", extensions={"n": 1}))
    bad_items = StreamingStructure(source_locale="en", target_locale="de", items=iter([("k", "a")]))
    with pytest.raises(TypeError):
        list(iter_serialized_units(bad_items))
    with pytest.raises(TypeError):
        rows_of(Data(source="a", targets={"de": "Hallo"}))


def end_by_close(walk):
    assert next(walk).unit.unit_key == "k0"
    walk.close()


def end_by_failure(walk):
    with pytest.raises(TypeError):
        list(walk)


def end_by_exhaustion(walk):
    assert [row_set.unit.unit_key for row_set in walk] == ["k0", "k1", "k2"]


@pytest.mark.parametrize("end", [end_by_close, end_by_failure, end_by_exhaustion])
def test_the_walk_closes_the_streaming_document_however_it_ends(end):
    closed = []

    def items():
        try:
            for i in range(3):
                yield f"k{i}", Data(source=f"s{i}")
            if end is end_by_failure:
                yield "k3", "not a unit"
        finally:
            closed.append(True)

    doc = StreamingStructure(source_locale="en", target_locale="de", items=items())
    walk = iter_serialized_units(doc)
    assert closed == []
    end(walk)
    assert closed == [True]
    if end is end_by_close:
        # Closed before its end, the walk refuses the next step: a load must not take the
        # close for the end of the document.
        with pytest.raises(ValueError, match="^the document's row walk is closed$"):
            next(walk)
    else:
        with pytest.raises(StopIteration):
            next(walk)


def add_target(data):
    data.targets["pl"] = target("Cześć")


def drop_target(data):
    del data.targets["de"]


def replace_target(data):
    data.targets["de"] = target("Servus")


def add_and_drop(data):
    add_target(data)
    drop_target(data)


# (targets at the start, rows drawn before the change, the change, whether it is refused)
@pytest.mark.parametrize(
    ("targets", "drawn", "change", "refused"),
    [
        (("de", "fr"), 1, add_target, True),  # grows between its own row sets
        (("de", "fr"), 2, add_target, True),  # grows after its last row set, before the next unit
        ((), 1, add_target, True),  # a unit without targets gains one
        (("de", "fr"), 1, drop_target, True),
        (("de", "fr"), 1, replace_target, True),
        (("de", "fr"), 1, add_and_drop, True),  # the same size, other locales
        (("de", "fr"), 3, add_target, False),  # the walk has moved past the unit
    ],
)
def test_a_unit_whose_targets_change_while_the_walk_is_inside_it_is_refused(
    targets, drawn, change, refused
):
    first = Data(source="Hello", target="Hallo", targets={t: target(t) for t in targets})
    doc = BaseStructure(
        source_locale="en", target_locale="de", data={"k'1": first, "k2": Data(source="Bye")}
    )
    walk = iter_serialized_units(doc)
    keys = [next(walk).unit.unit_key for _ in range(drawn)]
    change(first)
    if refused:
        with pytest.raises(RuntimeError, match='translation-memory unit "k\'1" changed'):
            list(walk)
        with pytest.raises(StopIteration):
            next(walk)
        return
    keys += [row_set.unit.unit_key for row_set in walk]
    assert keys == ["k'1"] * max(len(targets), 1) + ["k2"]


def test_a_written_unit_reads_back_with_only_the_listed_changes():
    data = Data(
        source="Open %s",
        target="Öffne %s",
        status=TranslationStatus.REVIEWED,
        plural=Plural(variant="", count=None, category=None, extensions={"p": "q"}),
        tags=Tags(
            source_tag_map={"1": tie("1", "", pair_id="", attributes={"href": "x"}, order=2)},
            target_tag_map={"1": tie("1", None, original_name="b")},
            source_parts=[TextPart("Open "), CodePart("1")],
            target_parts=[CodePart("1")],
        ),
        meta=Meta(usage_count=None, max_length=40, extensions={"m": "n"}),
        comments=[
            Comment(
                context="c",
                timestamp="",
                origin=Origin(system="s", project=None, creator_id="", extensions={"lost": "x"}),
                context_key="ck",
                extensions={"e": "f"},
            )
        ],
        previous_context=AdjacentContext(unit_id="p1", source="", target=None),
        next_context=AdjacentContext(unit_id=None, source=None, target=None),
        extensions={"note": "n"},
    )
    key, back = deserialize_unit(fetched(serialize_unit("k", data, "en", "de", domain="ui")))
    assert key == "k"
    expected = Data(
        source="Open %s",
        target="Öffne %s",
        status=TranslationStatus.REVIEWED,
        plural=Plural(variant="", count=None, category=None, extensions={"p": "q"}),
        tags=Tags(
            source_tag_map={"1": TieData(**{**vars_of(data.tags.source_tag_map["1"]), "id": "1"})},
            target_tag_map={
                "1": TieData(
                    **{**vars_of(data.tags.target_tag_map["1"]), "id": "1", "pair_id": None}
                )
            },
            source_parts=[TextPart("Open "), CodePart("1")],
            target_parts=[CodePart("1")],
        ),
        meta=Meta(usage_count=None, max_length=40, extensions={"m": "n"}),
        comments=[
            Comment(
                context="c",
                timestamp=None,
                origin=Origin(system="s", project=None, creator_id=None),
                context_key="ck",
                extensions={"e": "f"},
            )
        ],
        previous_context=AdjacentContext(unit_id="p1", source=None, target=None),
        next_context=None,
        extensions={"note": "n", "domain": "ui"},
    )
    expected.tags.source_tag_map["1"].pair_id = None
    assert back == expected


def vars_of(tie_data):
    return {
        name: getattr(tie_data, name)
        for name in (
            "id", "type", "attributes", "attribute_data", "position", "order", "pair_id",
            "original_name", "original_text",
        )
    }  # fmt: skip


def stored(extensions=None, children=(), **columns):
    values = dict(
        id="00000000-0000-4000-8000-000000000000",
        unit_key="k",
        source_text="s",
        target_text="t",
        source_locale="en",
        target_locale="de",
        status="translated",
        previous_source="",
        next_source="",
        usage_count=0,
        plural_variant="",
        plural_count=None,
        plural_category="",
        extensions=extensions or {},
    )
    values.update(columns)
    tags = [row for row in children if isinstance(row, TagFetchRow)]
    parts = [row for row in children if isinstance(row, PartFetchRow)]
    comments = [row for row in children if isinstance(row, CommentFetchRow)]
    return deserialize_unit(UnitWithChildren(UnitFetchRow(**values), tags, parts, comments))[1]


def tag_row(tag_id, is_source=True, original_text="", tag_type="b.open"):
    return TagFetchRow("u", "en", tag_id, tag_type, 0, 0, "", "", "", original_text, {}, is_source)


def comment_row(system="", project="", creator_id=""):
    return CommentFetchRow("u", "en", "c", "", "", system, project, creator_id, {"n": 1})


@pytest.mark.parametrize(
    ("kwargs", "read", "expected"),
    [
        ({}, lambda d: (d.tags, d.comments, d.plural, d.previous_context), (None, [], None, None)),
        (
            {"children": [PartFetchRow("u", "en", True, 0, "text", "x")]},
            lambda d: (d.tags.source_tag_map, d.tags.source_parts),
            ({}, [TextPart("x")]),
        ),
        (
            {
                "children": [tag_row("1"), tag_row("1", is_source=False)],
                "extensions": {"_pavix_tag_original_text_presence": {"source": ["1", 5]}},
            },
            lambda d: (
                d.tags.source_tag_map["1"].original_text,
                d.tags.target_tag_map["1"].original_text,
            ),
            ("", None),
        ),
        ({"status": "Approved"}, lambda d: d.status, TranslationStatus.UNKNOWN),
        (
            {"children": [tag_row("1", tag_type="B.OPEN")]},
            lambda d: d.tags.source_tag_map["1"].type,
            TieType.CUSTOM_STANDALONE,
        ),
        ({"plural_category": "Few"}, lambda d: (d.plural.variant, d.plural.category), ("", None)),
        ({"extensions": {"_pavix_plural_present": "TRUE"}}, lambda d: d.plural is None, False),
        ({"extensions": {"_pavix_plural_present": 1}}, lambda d: d.plural, None),
        (
            {"usage_count": 5, "extensions": {"_pavix_meta": {"usage_count": 2}}},
            lambda d: d.meta.usage_count,
            5,
        ),
        (
            {"usage_count": 0, "extensions": {"_pavix_meta": {"usage_count": 2}}},
            lambda d: d.meta.usage_count,
            2,
        ),
        ({"usage_count": 0}, lambda d: d.meta.usage_count, None),
        ({"extensions": {"_pavix_meta": {"max_length": 3.5}}}, lambda d: d.meta.max_length, None),
        (
            {"extensions": {"_pavix_meta": {"max_length": " -12 "}}},
            lambda d: d.meta.max_length,
            -12,
        ),
        ({"extensions": {"_pavix_meta": {"max_length": True}}}, lambda d: d.meta.max_length, 1),
        ({"extensions": {"_pavix_meta": "not an object"}}, lambda d: d.meta, Meta()),
        (
            {"extensions": {"n": 3, "z": None, "b": False, "f": 0.5}},
            lambda d: d.extensions,
            {"n": "3", "z": "", "b": "False", "f": "0.5"},
        ),
        (
            {"children": [comment_row(project="p")]},
            lambda d: (d.comments[0].origin, d.comments[0].extensions),
            (Origin(system=None, project="p", creator_id=None), {"n": "1"}),
        ),
        (
            {"extensions": {"_pavix_previous_context": {"unit_id": "u"}}},
            lambda d: d.previous_context,
            AdjacentContext(unit_id="u", source=None, target=None),
        ),
        (
            {"extensions": {"project": "json", "domain": "json"}, "project": "column"},
            lambda d: d.extensions,
            {"project": "column", "domain": "json"},
        ),
    ],
)
def test_stored_rows_read_tolerantly(kwargs, read, expected):
    assert read(stored(**kwargs)) == expected


def test_a_meta_integer_that_is_no_number_fails_the_read():
    with pytest.raises(ValueError, match="'twelve'"):
        stored(extensions={"_pavix_meta": {"min_length": "twelve"}})
    with pytest.raises(TypeError):
        deserialize_unit(UnitFetchRow)
