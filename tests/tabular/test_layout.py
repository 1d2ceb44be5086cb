"""Layout resolution: which columns of a sheet hold what, and the locales they imply."""

import pytest

from pavix._formats._shared import tabular as shared_tabular
from pavix.tabular import (
    build_import_options,
    infer_locales_from_filename,
    resolve_tabular_layout,
)


def resolve(header, source="", target=None, label="csv", width=None, **keywords):
    options = build_import_options(**keywords)
    return resolve_tabular_layout(
        header, len(header) if width is None else width, options, source, target, label
    )


def summary(layout):
    return {
        "header": layout.has_header,
        "source": layout.source_column,
        "targets": dict(layout.target_columns),
        "id": layout.id_column,
        "status": layout.status_column,
        "comment": layout.comment_column,
        "extras": dict(layout.extra_columns),
        "source_locale": layout.source_locale,
        "target_locale": layout.target_locale,
        "target_locales": layout.target_locales,
        "target_languages": layout.target_languages,
    }


def expect(**values):
    base = {
        "header": True,
        "source": 0,
        "targets": {},
        "id": -1,
        "status": -1,
        "comment": -1,
        "extras": {},
        "source_locale": "",
        "target_locale": None,
        "target_locales": (),
        "target_languages": (),
    }
    base.update(values)
    return base


CASES = [
    # language headers alone
    (
        dict(header=["en", "de", "fr"]),
        expect(
            targets={"de": 1, "fr": 2},
            source_locale="en",
            target_locales=("de", "fr"),
            target_languages=("de", "fr"),
        ),
    ),
    # metadata headers
    (
        dict(header=["id", "source", "target", "note"]),
        expect(source=1, targets={"": 2}, id=0, extras={"note": 3}),
    ),
    (
        dict(header=["id", "source", "target", "note"], target="de_DE"),
        expect(
            source=1,
            targets={"de-DE": 2},
            id=0,
            extras={"note": 3},
            target_locale="de-DE",
            target_locales=("de-DE",),
            target_languages=("de",),
        ),
    ),
    # the caller's source locale matched by base language; the header names the locale
    (
        dict(header=["en-US", "de-DE"], source="de"),
        expect(
            source=1,
            targets={"en-US": 0},
            source_locale="de-DE",
            target_locale="en-US",
            target_locales=("en-US",),
            target_languages=("en",),
        ),
    ),
    (
        dict(header=["de", "fr"], source="en"),
        expect(
            targets={"fr": 1},
            source_locale="de",
            target_locale="fr",
            target_locales=("fr",),
            target_languages=("fr",),
        ),
    ),
    (
        dict(header=["de-DE", "de-AT"], target="de"),
        expect(
            extras={"de-AT": 1},
            source_locale="de-DE",
            target_locale="de",
            target_locales=("de",),
            target_languages=("de",),
        ),
    ),
    # a first row of ordinary text is data
    (dict(header=["hello", "world"]), expect(header=False)),
    (
        dict(header=["id", "id", "en"]),
        expect(
            source=1,
            targets={"en": 2},
            id=0,
            source_locale="id",
            target_locale="en",
            target_locales=("en",),
            target_languages=("en",),
        ),
    ),
    (dict(header=["id", "text"]), expect(source=1, id=0)),
    (dict(header=["id", "status"]), expect(source=0, id=0, status=1)),
    (
        dict(header=["\ufeffid", "source", "status", "comment"]),
        expect(source=1, id=0, status=2, comment=3),
    ),
    (dict(header=[]), expect(header=False)),
    (dict(header=["", ""], header_mode="present"), expect(extras={"column_1": 1})),
    (
        dict(header=["Source", "Comment", "x", ""], width=5),
        expect(comment=1, extras={"x": 2, "column_3": 3, "column_4": 4}),
    ),
    (
        dict(header=["source", "de", "fr"], target="fr", preserve_extra_columns=False),
        expect(
            targets={"fr": 2}, target_locale="fr", target_locales=("fr",), target_languages=("fr",)
        ),
    ),
    # selectors by letter, number-as-name and header name
    (
        dict(header=["a", "b", "c"], header_mode="present", source_column="C", target_column="A"),
        expect(source=2, targets={"": 0}, extras={"b": 1}),
    ),
    (
        dict(
            header=["x", "1", "Deutsch"],
            header_mode="present",
            source_column="1",
            target_columns={"de": "deutsch"},
        ),
        expect(
            source=1,
            targets={"de": 2},
            extras={"x": 0},
            target_locale="de",
            target_locales=("de",),
            target_languages=("de",),
        ),
    ),
    (
        dict(header=["hello", "world"], header_mode="absent", target_column="B", id_column="none"),
        expect(header=False, targets={"": 1}),
    ),
    (
        dict(header=["de", "DE"], strict_language_headers=False),
        expect(source=1, targets={}, source_locale="de", extras={"de": 0}),
    ),
]


@pytest.mark.parametrize(("arguments", "expected"), CASES)
def test_layouts(arguments, expected):
    header = arguments.pop("header")
    keywords = {
        key: arguments.pop(key)
        for key in list(arguments)
        if key not in ("source", "target", "width", "label")
    }
    assert summary(resolve(header, **arguments, **keywords)) == expected


@pytest.mark.parametrize(
    ("header", "arguments", "message"),
    [
        ([], dict(header_mode="present"), "CSV header row is required but file is empty"),
        (
            ["a"],
            dict(header_mode="absent", source_column="German"),
            "Source column selector 'German' requires a header row",
        ),
        (
            ["x", "y"],
            dict(header_mode="absent", target_column="German"),
            "Target column selector 'German' requires a header row",
        ),
        (["a", "b"], dict(source_column="C"), "Source column index 2 is outside the csv row width"),
        (
            ["id", "en"],
            dict(status_column="Zustand"),
            "Status column selector 'Zustand' does not resolve",
        ),
        (["de", "DE"], {}, "Duplicate language header 'de' is ambiguous"),
        (["de_DE", "de-de"], {}, "Duplicate language header 'de-DE' is ambiguous"),
        (["en", "de"], dict(target_column=""), "Target column selector for '' does not resolve"),
        (
            ["en", "de"],
            dict(target_columns={"de": "auto"}),
            "Target column selector for 'de' does not resolve",
        ),
        (
            ["source", "de-DE"],
            dict(source_column="source", target_columns={"de": "de_DE"}),
            "Target column selector 'de_DE' does not resolve",
        ),
    ],
)
def test_layout_failures(header, arguments, message):
    with pytest.raises(ValueError) as caught:
        resolve(header, **arguments)
    assert str(caught.value) == message


def test_empty_target_selector_names_the_callers_target_locale():
    with pytest.raises(ValueError, match="^Target column selector for 'fr' does not resolve$"):
        resolve(["en", "de"], target="fr", target_column="")


def test_format_label_reaches_the_messages():
    with pytest.raises(ValueError, match="^XLSX header row is required"):
        resolve([], label="xlsx", header_mode="present")
    with pytest.raises(ValueError, match="outside the xlsx row width"):
        resolve(["a"], label="xlsx", source_column="B")


def test_argument_types():
    options = build_import_options()
    with pytest.raises(TypeError):
        resolve_tabular_layout(["a"], 1, object(), "", None, "csv")
    with pytest.raises(TypeError):
        resolve_tabular_layout([1], 1, options, "", None, "csv")
    with pytest.raises(TypeError):
        resolve_tabular_layout(["a"], 1, options, None, None, "csv")


@pytest.mark.parametrize(
    ("path", "expected"),
    [
        ("data/en-de.csv", ("en", "de")),
        ("en_US-de_DE.xlsx", ("en-US", "de-DE")),
        ("en-US-de-DE.csv", ("en-US", "de-DE")),
        ("en_de.csv", ("en", "de")),
        ("EN_DE.csv", ("en", "de")),
        ("en_US_de_DE.csv", ("en-US", "de-DE")),
        ("glossary.csv", ("", None)),
        ("glossary-en-de.csv", ("", None)),
        ("en_US-final.csv", ("", None)),
        ("en-xx.csv", ("", None)),
        ("en-de.backup.csv", ("", None)),
        ("C:\\data\\en-de.csv", ("", None)),
        ("en-de", ("en", "de")),
    ],
)
def test_locales_from_file_names(path, expected):
    assert infer_locales_from_filename(path) == expected


@pytest.mark.parametrize(
    ("locale", "columns", "expected"),
    [
        ("de_de", {"en": 0, "de-DE": 1}, 1),
        ("de", {"en": 0, "de-DE": 1}, 1),
        ("de-AT", {"en": 0, "de-DE": 1}, 1),
        ("German", {"en": 0, "de-DE": 1}, -1),
        ("de", {"de-DE": 1, "de-AT": 2}, -1),
        ("de-AT", {"de-DE": 1, "de-AT": 2}, 2),
        ("", {"en": 0}, -1),
        ("en", {}, -1),
        (" en", {"en": 0}, 0),
        (" en", {"en-US": 0}, -1),
    ],
)
def test_match_locale(locale, columns, expected):
    assert shared_tabular._match_locale(locale, columns) == expected


def test_language_codes_include_aliases():
    # "iw" shares Hebrew's value with "he"; a reserved-word code is stored without its "_".
    assert {"he", "iw", "id", "de"} <= shared_tabular._LANGUAGE_CODES
    assert all(
        code == code.lower() and not code.endswith("_") for code in shared_tabular._LANGUAGE_CODES
    )
