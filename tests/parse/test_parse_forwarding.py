"""Each public parse function forwards to the import function of its format, every argument
under its name and in its order, defaults included."""

from pathlib import Path

import pytest
from _public_tables import (
    CSV,
    PO_MODE,
    TAIL,
    TARGETS_CSV,
    TARGETS_XLSX,
    TMX_POSITIONAL,
    XLSX,
)

import pavix.importers
from pavix import parse
from pavix.parse import async_ as parse_async

PROGRESS = {"progress": True}

# (function, pipeline function, positional values after the path, keywords in order)
BLOCKING = [
    ("file", "import_file", (), TAIL),
    ("pavix", "import_pavix", (), {**PROGRESS, **TAIL}),
    ("pavix_json", "import_pavix_json", (), {**PROGRESS, **TAIL}),
    ("tmx", "import_tmx", TMX_POSITIONAL, {**PROGRESS, **TAIL}),
    ("tmx_parallel", "import_tmx_parallel", (*TMX_POSITIONAL, None), {**PROGRESS, **TAIL}),
    ("xliff", "import_xliff", (), {**PROGRESS, **TAIL}),
    ("csv", "import_csv", ("", None), {**PROGRESS, **CSV, **TAIL}),
    ("csv_targets", "import_csv_targets", ("",), {**PROGRESS, **TARGETS_CSV, **TAIL}),
    ("xlsx", "import_xlsx", ("", None), {**PROGRESS, **XLSX, **TAIL}),
    ("xlsx_targets", "import_xlsx_targets", ("",), {**PROGRESS, **TARGETS_XLSX, **TAIL}),
    ("html", "import_html", ("", None), {**PROGRESS, **TAIL}),
    ("po", "import_po", ("", None), {**PO_MODE, **PROGRESS, **TAIL}),
    ("json_i18n", "import_json_i18n", ("", None, None, None), {**PROGRESS, **TAIL}),
    ("idml", "import_idml", ("", None), {**PROGRESS, **TAIL}),
    ("docx", "import_docx", ("", None), {"options": None, **PROGRESS, **TAIL}),
    ("pptx", "import_pptx", ("", None), {"options": None, **PROGRESS, **TAIL}),
]
ASYNCHRONOUS = [
    ("file", "import_file_async", (), TAIL),
    ("pavix", "import_pavix_async", (), TAIL),
    ("pavix_json", "import_pavix_json_async", (), TAIL),
    ("tmx", "import_tmx_async", TMX_POSITIONAL, TAIL),
    ("xliff", "import_xliff_async", (), TAIL),
    ("csv", "import_csv_async", ("", None), {**CSV, **TAIL}),
    ("xlsx", "import_xlsx_async", ("", None), {**XLSX, **TAIL}),
    ("html", "import_html_async", ("", None), TAIL),
    ("po", "import_po_async", ("", None), {**PO_MODE, **TAIL}),
    ("json_i18n", "import_json_i18n_async", ("", None, None, None), TAIL),
    ("idml", "import_idml_async", ("", None), TAIL),
    ("docx", "import_docx_async", ("", None), {"options": None, **TAIL}),
    ("pptx", "import_pptx_async", ("", None), {"options": None, **TAIL}),
]


@pytest.mark.parametrize(
    ("module", "function", "target", "positional", "keywords"),
    [(parse, *row) for row in BLOCKING] + [(parse_async, *row) for row in ASYNCHRONOUS],
    ids=[f"parse.{row[0]}" for row in BLOCKING] + [f"async.{row[0]}" for row in ASYNCHRONOUS],
)
def test_defaults_reach_the_pipeline_in_order(
    record, module, function, target, positional, keywords
):
    recorder = record(pavix.importers, target)
    assert getattr(module, function)("in.file") == "result"
    [(args, kwargs)] = recorder.calls
    assert args == ("in.file", *positional)
    assert list(kwargs.items()) == list(keywords.items())


def test_po_targets_forwards_its_mapping_and_locale(record):
    recorder = record(pavix.importers, "import_po_targets")
    mapping = {"de": "de.po"}
    parse.po_targets("en.pot", mapping, "en", progress=False)
    [(args, kwargs)] = recorder.calls
    assert args == ("en.pot", mapping, "en")
    assert kwargs == {**TAIL, "progress": False}
    assert list(kwargs)[0] == "progress"


@pytest.mark.parametrize(
    ("call", "target", "expected_args", "expected_keywords"),
    [
        # A mode text reaches the PO reader as it was given.
        (
            lambda: parse.po("a.po", mode="gettext"),
            "import_po",
            ("a.po", "", None),
            {"mode": "gettext"},
        ),
        # An office source is not checked: a path object and bytes pass unchanged.
        (lambda: parse.docx(Path("a.docx"), "en"), "import_docx", (Path("a.docx"), "en", None), {}),
        (lambda: parse.pptx(b"PK", "en", "de"), "import_pptx", (b"PK", "en", "de"), {}),
        (
            lambda: parse.xlsx("a.xlsx", sheet_index=2, sheet_name="S"),
            "import_xlsx",
            ("a.xlsx", "", None),
            {"sheet_index": 2, "sheet_name": "S"},
        ),
        (
            lambda: parse.tmx("a.tmx", "en", "de", "d", parse.TmxParseMode.TEXT),
            "import_tmx",
            ("a.tmx", "en", "de", "d", parse.TmxParseMode.TEXT),
            {},
        ),
        (
            lambda: parse.json_i18n("a.json", target_filepaths={"de": "b"}),
            "import_json_i18n",
            ("a.json", "", None, None, {"de": "b"}),
            {},
        ),
        (
            lambda: parse.file("a.po", placeholder_syntaxes=object),
            "import_file",
            ("a.po",),
            {"placeholder_syntaxes": object},
        ),
    ],
)
def test_given_values_reach_the_pipeline_unchanged(
    record, call, target, expected_args, expected_keywords
):
    recorder = record(pavix.importers, target)
    call()
    [(args, kwargs)] = recorder.calls
    assert args == expected_args
    assert {key: kwargs[key] for key in expected_keywords} == expected_keywords


def test_the_asynchronous_module_has_no_whole_document_variants():
    for name in ("files", "po_targets", "csv_targets", "xlsx_targets", "tmx_parallel"):
        assert not hasattr(parse_async, name)
