"""The writing records agree with the written write and regeneration functions: each function
is checked by its record's checker and calls the body its record names, declares the
parameters and defaults its record holds (read from the row's own source text, not from the
record), is bound under the names its record gives, and a checker refuses what its record's
check refuses, naming the function's path."""

import ast
import importlib
import inspect
import textwrap

import pytest

import pavix.parse.write
from pavix import _operation_records, _operations

WRITINGS = [
    pytest.param(record, id=name) for name, record in sorted(_operation_records.WRITINGS.items())
]


def _written(record):
    return inspect.unwrap(getattr(importlib.import_module(record.home), record.name))


def _tree(record):
    return ast.parse(textwrap.dedent(inspect.getsource(_written(record))))


@pytest.mark.parametrize("record", WRITINGS)
def test_a_written_function_calls_its_records_checker_and_body(record):
    tree = _tree(record)
    module_name, _, body = record.body.partition(":")
    # The body is called, or handed to the worker that calls it, by the name it is imported as.
    used = {node.id for node in ast.walk(tree) if isinstance(node, ast.Name)}
    assert body in used
    assert getattr(importlib.import_module(module_name), body) is not None
    checked = [
        node.func
        for node in ast.walk(tree)
        if isinstance(node, ast.Call)
        and isinstance(node.func, ast.Attribute)
        and isinstance(node.func.value, ast.Name)
        and node.func.value.id == "_checks"
    ]
    assert [call.attr for call in checked] == [record.name]
    home = importlib.import_module(record.home)
    assert getattr(home._checks, record.name) is record.checker


def _row_of(record):
    """The row the record was made from, found by its own columns."""
    if record.form.startswith("regen"):
        return next(row for row in _operations.REGENERATORS if row["name"] == record.operation)
    exporter = record.name.removesuffix("_async")
    rows = (*_operations.WRITERS, *_operations.NAMESPACE_WRITERS, *_operations.FROM_JSON)
    return next(row for row in rows if row["exporter"] == exporter and row["exports"])


def _given(default):
    return inspect.Parameter.empty if default is _operations.REQUIRED else default


@pytest.mark.parametrize("record", WRITINGS)
def test_a_written_function_declares_its_rows_parameters_and_defaults(record):
    row = _row_of(record)
    from_row = [
        (name, keyword_only, _given(default))
        for group, keyword_only in ((row["parameters"], False), (row["options"], True))
        for name, _annotation, default, _check in group
    ]
    signature = inspect.signature(_written(record))
    declared = [
        (p.name, p.kind is p.KEYWORD_ONLY, p.default) for p in signature.parameters.values()
    ]
    held = [(p.name, p.keyword_only, _given(p.default)) for p in record.parameters]
    assert held == from_row
    assert declared == from_row


@pytest.mark.parametrize("record", WRITINGS)
def test_a_written_function_says_what_its_row_says(record):
    row = _row_of(record)
    awaitable = record.form.endswith("_async")
    said = None if record.form.startswith("regen") else row["exports"]["doc"]
    if awaitable and row.get("exports"):
        said = row["exports"]["async_doc"]
    assert _written(record).__doc__ == said


@pytest.mark.parametrize(
    ("record", "names"),
    [
        ("export_json_i18n", ("json", "json_i18n")),
        ("export_xliff", ("xliff",)),
        ("export_xliff_targets_async", ()),
        ("export_tmx_from_json", ()),
        ("regen_json_i18n_async", ("json_i18n", "json")),
        ("regen_po", ("po",)),
    ],
)
def test_a_record_names_the_public_names_that_bind_its_function(record, names):
    assert _operation_records.WRITINGS[record].names == names
    if record.startswith("export_"):
        for name in names:
            assert inspect.unwrap(getattr(pavix.parse.write, name)) is _written(
                _operation_records.WRITINGS[record]
            )


# An argument of each record refused by the check its row names, and the path the refusal
# names.
_REFUSED = [
    ("export_po", 1, 3, "exporters.po.export_po"),
    ("export_csv_async", "include_id", "yes", "exporters.csv.export_csv_async"),
    ("export_html", 2, 5, "exporters.html.export_html"),
    ("export_docx", "options", {}, "exporters.docx.export_docx"),
    ("export_xliff_targets", 0, [], "exporters.xliff.export_xliff_targets"),
    ("regen_json_i18n", "indent", 2.0, "exporters.regen.regen_json_i18n"),
    ("regen_xlsx_async", "source_locale", None, "exporters.regen.regen_xlsx_async"),
]


@pytest.mark.parametrize(("name", "argument", "value", "path"), _REFUSED)
def test_a_records_checker_refuses_by_its_rows_check_and_names_the_path(
    name, argument, value, path
):
    from pavix.data.structure import BaseStructure

    record = _operation_records.WRITINGS[name]
    document = BaseStructure(source_locale="en", target_locale="de", data={})
    given = []
    for parameter in record.parameters:
        if parameter.default is not _operations.REQUIRED:
            given.append(parameter.default)
        elif parameter.name == "documents":
            given.append({"de": document})
        elif parameter.name == "document":
            given.append(document)
        else:
            given.append("out.file")
    # The arguments at their defaults pass; the one named is refused.
    record.checker(*given)
    position = (
        argument
        if isinstance(argument, int)
        else [parameter.name for parameter in record.parameters].index(argument)
    )
    given[position] = value
    refused_name = record.parameters[position].name
    with pytest.raises(TypeError, match=rf"^{path}\(\): argument '{refused_name}': "):
        record.checker(*given)
