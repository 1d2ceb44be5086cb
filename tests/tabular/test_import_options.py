"""Import options and column selectors: how a caller's words become column choices."""

import pytest

from pavix.tabular import (
    ColumnSelector,
    ColumnSelectorMode,
    HeaderMode,
    TabularImportOptions,
    build_import_options,
    column_reference_to_index,
    selector_from_user,
)

AUTO = ColumnSelector.auto()
ABSENT = ColumnSelector.absent()


def name(text):
    return ColumnSelector.name_selector(text)


def index(number):
    return ColumnSelector.index_selector(number)


@pytest.mark.parametrize(
    ("value", "allow_absent", "expected"),
    [
        ("", True, AUTO),
        ("   ", False, AUTO),
        ("auto", True, AUTO),
        ("  AUTO ", False, AUTO),
        ("none", True, ABSENT),
        ("Off", True, ABSENT),
        ("FALSE", True, ABSENT),
        ("absent", True, ABSENT),
        ("none", False, name("none")),
        ("B", True, index(1)),
        ("b", False, index(1)),
        (" AB ", True, index(27)),
        ("XFD", True, index(16383)),
        ("ab", True, name("ab")),
        ("Ab", True, name("Ab")),
        ("ABCD", True, name("ABCD")),
        ("A1", True, name("A1")),
        ("2", True, name("2")),
        (" German ", True, name("German")),
        # Letters beyond ASCII name a header, never a column.
        ("É", True, name("É")),
        ("ǅ", True, name("ǅ")),
    ],
)
def test_selector_from_user(value, allow_absent, expected):
    assert selector_from_user(value, allow_absent=allow_absent) == expected


@pytest.mark.parametrize(
    ("value", "expected"),
    [
        ("A", 0),
        ("Z", 25),
        ("AA", 26),
        ("AB", 27),
        ("ZZ", 701),
        ("XFD", 16383),
        ("ZZZ", 18277),
        (" c ", 2),
        ("ab", 27),
    ],
)
def test_column_reference_to_index(value, expected):
    assert column_reference_to_index(value) == expected


@pytest.mark.parametrize("value", ["AAAA", "A1", "1", "", " x y ", "É", "ÀB"])
def test_column_reference_refused(value):
    with pytest.raises(ValueError) as caught:
        column_reference_to_index(value)
    assert str(caught.value) == (
        f"Column reference {value!r} must use spreadsheet letters such as A or AB"
    )


def test_selector_constructors():
    assert AUTO == ColumnSelector(mode=ColumnSelectorMode.AUTO, name="", index=-1)
    assert ABSENT.mode is ColumnSelectorMode.ABSENT and ABSENT.index == -1
    assert name("x") == ColumnSelector(mode=ColumnSelectorMode.NAME, name="x", index=-1)
    assert index(3) == ColumnSelector(mode=ColumnSelectorMode.INDEX, name="", index=3)


def test_defaults_equal_the_empty_record():
    options = build_import_options()
    assert options == TabularImportOptions()
    assert options.header_mode is HeaderMode.AUTO
    assert options.target_columns == {}
    assert (options.sheet_name, options.sheet_index) == ("", 0)
    assert options.preserve_extra_columns and options.strict_language_headers


@pytest.mark.parametrize("mode", ["Present", "auto ", "none"])
def test_header_mode_taken_exactly(mode):
    with pytest.raises(ValueError, match="HeaderMode"):
        build_import_options(header_mode=mode)


def test_roles_that_may_be_absent():
    options = build_import_options(source_column="none", id_column="none", comment_column="off")
    assert options.source_column == name("none")
    assert options.id_column == ABSENT and options.comment_column == ABSENT


@pytest.mark.parametrize(
    ("target_column", "target_columns", "expected"),
    [
        ("B", None, {"": index(1)}),
        ("auto", None, {}),
        (" AUTO ", None, {}),
        ("", None, {"": AUTO}),
        ("  ", None, {"": AUTO}),
        ("B", {}, {"": index(1)}),
        ("B", {"de": "C", "E": "fr"}, {"de": index(2), "fr": index(4)}),
        ("auto", {"de": "German"}, {"de": name("German")}),
        ("auto", {"DE": "B"}, {"B": index(108)}),
        ("auto", {"de": "B"}, {"de": index(1)}),
        (
            "auto",
            {"de": "auto", "fr": "", "it": "none"},
            {"de": AUTO, "fr": AUTO, "it": name("none")},
        ),
        ("auto", {"de": "B", "C": "de"}, {"de": index(2)}),
    ],
)
def test_target_selectors(target_column, target_columns, expected):
    options = build_import_options(target_column=target_column, target_columns=target_columns)
    assert options.target_columns == expected
    assert list(options.target_columns) == list(expected)


@pytest.mark.parametrize(
    "keywords",
    [
        {"header_mode": 1},
        {"source_column": None},
        {"include_header_as_data": 1},
        {"preserve_extra_columns": "yes"},
        {"strict_language_headers": 0},
        {"sheet_index": "0"},
        {"sheet_name": None},
        {"target_columns": {"de": 2}},
        {"target_columns": {1: "B"}},
        {"target_columns": ["de"]},
    ],
)
def test_argument_types(keywords):
    with pytest.raises(TypeError):
        build_import_options(**keywords)


def test_sheet_choice_is_copied_unchecked():
    options = build_import_options(sheet_name="Two", sheet_index=-5)
    assert (options.sheet_name, options.sheet_index) == ("Two", -5)
