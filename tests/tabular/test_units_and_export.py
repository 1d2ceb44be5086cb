"""Rows into units by a layout, and units back into export rows."""

import pytest

import pavix
from pavix.data.structure import (
    BaseStructure,
    Comment,
    Data,
    StreamingStructure,
    TargetData,
    TranslationStatus,
)
from pavix.tabular import (
    ResolvedTabularLayout,
    build_export_options,
    ensure_single_target,
    export_fieldnames,
    export_record,
    iter_items,
    make_tabular_data,
    parse_status,
)

S = TranslationStatus


def layout(**fields):
    base = dict(
        has_header=True,
        include_header_as_data=False,
        source_column=1,
        target_columns={},
        id_column=0,
        status_column=-1,
        comment_column=-1,
        extra_columns={},
        source_locale="en",
        target_locale=None,
        target_locales=(),
        source_language="en",
        target_language=None,
        target_languages=(),
    )
    base.update(fields)
    return ResolvedTabularLayout(**base)


FULL = layout(
    target_columns={"de": 2, "fr": 3, "": 4},
    status_column=5,
    comment_column=6,
    extra_columns={"note": 7, "column_8": 8},
)


def test_multi_target_row():
    row = ["u1", "Hello", "Hallo", "", "legacy", " Approved ", "  a comment ", "n", ""]
    unit_id, data = make_tabular_data(row, 4, FULL, "csv", None)
    assert unit_id == "u1"
    assert data.source == "Hello" and data.target == "legacy"
    assert data.targets == {
        "de": TargetData(text="Hallo", status=S.APPROVED),
        "fr": TargetData(text=None, status=S.APPROVED),
    }
    assert data.status is S.APPROVED
    assert data.comments == [Comment(context="a comment")]
    assert data.extensions == {"note": "n"}


def test_single_target_row():
    row = ["", "Hello", "Hallo", "Salut", "", "", " ", "", ""]
    unit_id, data = make_tabular_data(row, 7, FULL, "xlsx", "fr")
    assert unit_id == "xlsx:7"
    assert data.target == "Salut" and data.targets == {}
    assert data.comments == [] and data.status is S.UNKNOWN
    _, missing = make_tabular_data(row, 0, FULL, "csv", "it")
    assert missing.target is None and missing.targets == {}


def test_short_row_reads_empty_cells():
    unit_id, data = make_tabular_data([], 3, FULL, "csv", None)
    assert unit_id == "csv:3"
    assert data.source == "" and data.target is None
    assert all(target.text is None for target in data.targets.values())
    assert data.extensions == {} and data.comments == []


def test_cells_are_not_trimmed():
    row = ["  ", " Hello ", " "]
    unit_id, data = make_tabular_data(row, 0, layout(target_columns={"de": 2}), "csv", None)
    assert unit_id == "  " and data.source == " Hello "
    assert data.targets["de"].text == " "


def test_row_argument_types():
    with pytest.raises(TypeError):
        make_tabular_data(["a", 1], 0, FULL, "csv", None)
    with pytest.raises(TypeError):
        make_tabular_data(["a"], 0, layout(source_column="1"), "csv", None)


@pytest.mark.parametrize(
    ("cell", "expected"),
    [
        ("Approved", S.APPROVED),
        (" approved ", S.APPROVED),
        ("APPROVED", S.APPROVED),
        ("new", S.NEW),
        ("Draft", S.DRAFT),
        ("translated", S.TRANSLATED),
        ("reviewed", S.REVIEWED),
        ("rejected", S.REJECTED),
        ("unknown", S.UNKNOWN),
        ("approve", S.UNKNOWN),
        ("final", S.UNKNOWN),
        ("", S.UNKNOWN),
        ("   ", S.UNKNOWN),
    ],
)
def test_status_words(cell, expected):
    assert parse_status(cell) is expected
    row = ["id", "src", cell]
    assert make_tabular_data(row, 0, layout(status_column=2), "csv", None)[1].status is expected


def test_single_target_ignores_the_request():
    assert ensure_single_target(FULL, None) is None
    assert ensure_single_target(FULL, "de") is None
    assert ensure_single_target(layout(target_locale="de"), None) == "de"


# ---- export -----------------------------------------------------------------------------


def document(source_locale="en", target_locale=None, target_locales=(), units=None):
    return BaseStructure(
        source_locale=source_locale,
        target_locale=target_locale,
        target_locales=tuple(target_locales),
        data=units or {},
    )


@pytest.mark.parametrize(
    ("doc", "keywords", "expected"),
    [
        # Without a target locale the units' own targets keep their column.
        (document(), {}, ["id", "source", "target", "status", "comment"]),
        (document(target_locale="de"), {}, ["id", "source", "target", "status", "comment"]),
        (
            document(target_locales=("de", "fr")),
            {},
            ["id", "source", "target_de", "target_fr", "status", "comment"],
        ),
        (
            document(target_locales=("de", "fr")),
            {"header_style": "locale"},
            ["id", "en", "de", "fr", "status", "comment"],
        ),
        (
            document(target_locales=("de",)),
            {"header_style": "locale"},
            ["id", "en", "target", "status", "comment"],
        ),
        (
            document(target_locale="de", target_locales=("de",)),
            {"header_style": "locale"},
            ["id", "en", "de", "status", "comment"],
        ),
        (document(target_locale=""), {}, ["id", "source", "target", "status", "comment"]),
        (
            document(target_locales=("de", "fr")),
            {"target_column_name": "T"},
            ["id", "source", "T", "status", "comment"],
        ),
        (
            document(target_locale="de"),
            {
                "include_id": False,
                "include_status": False,
                "include_comment": False,
                "include_target": False,
            },
            ["source"],
        ),
        (document(), {"column_order": ["de", "nothing"]}, ["de", "nothing"]),
    ],
)
def test_fieldnames(doc, keywords, expected):
    assert export_fieldnames(doc, build_export_options(**keywords)) == expected


def test_records():
    # No legacy target: beside the "de" entry it would be a second "de" translation.
    unit = Data(
        source="Hello",
        status=S.NEW,
        targets={
            "de": TargetData(text="Hallo", status=S.UNKNOWN),
            "fr": TargetData(text=None, status=S.REVIEWED),
        },
        comments=[Comment(context="one"), Comment(context=""), Comment(context="two")],
    )
    doc = document(target_locales=("de", "fr"))
    options = build_export_options()
    names = export_fieldnames(doc, options) + ["de", "missing"]
    assert export_record(doc, "u1", unit, names, options) == {
        "id": "u1",
        "source": "Hello",
        "target_de": "Hallo",
        "target_fr": "",
        "status": "reviewed",
        "comment": "one; two",
        "de": "Hallo",
        "missing": "",
    }
    single = document(target_locale="de")
    assert export_record(single, "u1", unit, ["target", "status"], options) == {
        "target": "Hallo",
        "status": "new",
    }
    plain = Data(source="x", target="legacy")
    assert export_record(single, "u2", plain, ["target", "status"], options) == {
        "target": "legacy",
        "status": "",
    }


def test_reserved_columns_keep_their_values_against_locale_names():
    # "id" is the code of Indonesian: its column must not replace the unit ids.
    unit = Data(
        source="Hello", targets={"id": TargetData(text="Halo"), "de": TargetData(text="Hallo")}
    )
    doc = document(target_locales=("id", "de"))
    options = build_export_options()
    record = export_record(doc, "u1", unit, export_fieldnames(doc, options), options)
    assert record["id"] == "u1" and record["target_id"] == "Halo"
    options = build_export_options(header_style="locale")
    record = export_record(doc, "u1", unit, export_fieldnames(doc, options), options)
    assert record["id"] == "u1" and record["de"] == "Hallo"
    single = document(target_locale="id", target_locales=("id",))
    options = build_export_options(header_style="locale")
    record = export_record(single, "u1", unit, ["id", "en", "target"], options)
    assert record["id"] == "u1"


def test_explicit_source_name_comment():
    unit = Data(source="Hello", comments=[Comment(context="c")])
    options = build_export_options(source_column_name="comment")
    assert export_record(document(), "u", unit, ["comment"], options) == {"comment": "c"}


@pytest.mark.parametrize("style", ["LOCALE", "other", "locales"])
@pytest.mark.parametrize("road", ["options", "csv", "xlsx"])
def test_an_unknown_header_style_is_refused_listing_the_styles(tmp_path, road, style):
    output = tmp_path / f"never.{road}"
    with pytest.raises(ValueError) as refused:
        if road == "options":
            build_export_options(header_style=style)
        else:
            getattr(pavix.parse.write, road)(document(), output, header_style=style)
    assert not output.exists()
    assert str(refused.value) == (
        f"header_style: {style!r} is not a valid ExportHeaderStyle; "
        "expected one of 'generic', 'locale'"
    )


@pytest.mark.parametrize(
    "keywords",
    [
        {"header_style": 1},
        {"write_header": 1},
        {"include_id": None},
        {"include_target": "yes"},
        {"source_column_name": None},
        {"target_column_name": 3},
    ],
)
def test_export_argument_types(keywords):
    with pytest.raises(TypeError):
        build_export_options(**keywords)


def test_iter_items_of_both_document_kinds():
    doc = document(units={"a": Data(source="x")})
    assert list(iter_items(doc)) == [("a", Data(source="x"))]
    items = iter([("b", Data(source="y"))])
    stream = StreamingStructure(source_locale="en", target_locale=None, items=items)
    assert iter_items(stream) is items
    with pytest.raises(TypeError):
        iter_items(object())
