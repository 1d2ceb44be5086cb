"""The operation records agree with the written functions they describe: each function calls
the body its record names and declares the defaults its record holds, an enumeration a record
names by where it lives is that enumeration, and loading the records loads no reader."""

import ast
import importlib
import inspect
import json
import subprocess
import sys
import textwrap

import pytest

from pavix import _operation_records

RECORDS = [
    pytest.param(record, id=record.name)
    for record in sorted(_operation_records.RECORDS.values(), key=lambda record: record.name)
    if record.home is None
]


def _written_function(record):
    """The function of the pipeline the record describes, as its module defines it."""
    module = importlib.import_module(record.body.partition(":")[0])
    return inspect.unwrap(getattr(module, record.name))


@pytest.mark.parametrize("record", RECORDS)
def test_a_written_function_calls_the_body_its_record_names(record):
    module_name, _, body = record.body.partition(":")
    tree = ast.parse(textwrap.dedent(inspect.getsource(_written_function(record))))
    called = {
        node.func.id
        for node in ast.walk(tree)
        if isinstance(node, ast.Call) and isinstance(node.func, ast.Name)
    }
    assert body in called
    assert callable(getattr(importlib.import_module(module_name), body))


@pytest.mark.parametrize("record", RECORDS)
def test_a_record_holds_the_parameters_and_defaults_its_function_declares(record):
    declared = [
        (parameter.name, parameter.kind is parameter.KEYWORD_ONLY, parameter.default)
        for parameter in inspect.signature(_written_function(record)).parameters.values()
    ]
    held = [
        (
            parameter.name,
            parameter.keyword_only,
            inspect.Parameter.empty
            if parameter.default is _operation_records._operations.REQUIRED
            else _operation_records.default_value(parameter.default),
        )
        for parameter in record.parameters
    ]
    assert held == declared


@pytest.mark.parametrize("name", sorted(_operation_records.ENUMERATIONS))
def test_an_enumeration_named_by_its_home_is_that_enumeration(name):
    home, shown = _operation_records.ENUMERATIONS[name]
    module, _, attribute = home.partition(":")
    enumeration = getattr(importlib.import_module(module), attribute)
    assert enumeration.__name__ == name
    # The name a refusal shows is the one the enumeration gives itself.
    assert f"{enumeration.__module__}.{enumeration.__qualname__}" == shown


def _row_of(record):
    """The row the record was made from, found by its own columns."""
    rows = _operation_records._operations
    if record.name in rows.OPERATIONS:
        return rows.OPERATIONS[record.name]
    return next(row for row in rows.READERS if row["name"] == record.operation)


@pytest.mark.parametrize("record", RECORDS)
def test_a_written_function_says_returns_and_awaits_what_its_row_says(record):
    row = _row_of(record)
    function = _written_function(record)
    if "docs" in row:
        said = row["docs"] and row["docs"][record.form].format(FORMAT=record.operation.upper())
    else:
        said = row["doc"]
        assert inspect.signature(function).return_annotation == row["returns"]
    assert function.__doc__ == said
    assert inspect.iscoroutinefunction(function) is bool(row.get("asynchronous"))


# A value of each enumeration a reading form takes, given as text: the record's check reads
# the enumeration where it lives and hands on its member.
_BY_VALUE = [
    ("import_tmx", "mode", "text_status", "pavix._formats.tmx.modes", "TmxParseMode"),
    ("stream_po", "tag_syntax", "html", "pavix.types.content", "TagSyntax"),
    ("import_csv_async", "unsupported_tags", "drop", "pavix.types.content", "UnsupportedTagPolicy"),
]


def _arguments(record, name, value):
    """Arguments of ``record``'s function: a path, ``value`` for ``name``, the rest at their
    defaults."""
    return [
        value
        if parameter.name == name
        else "catalogue"
        if parameter.default is _operation_records._operations.REQUIRED
        else _operation_records.default_value(parameter.default)
        for parameter in record.parameters
    ]


@pytest.mark.parametrize(("function", "name", "value", "module", "enumeration"), _BY_VALUE)
def test_a_record_hands_on_the_member_an_enumeration_value_names(
    function, name, value, module, enumeration
):
    record = _operation_records.RECORDS[function]
    names = [parameter.name for parameter in record.parameters]
    handed = dict(zip(names, record.checker(*_arguments(record, name, value)), strict=True))
    assert handed[name] is getattr(importlib.import_module(module), enumeration)(value)
    with pytest.raises(TypeError, match=rf"^importers\.{function}\(\): argument '{name}': "):
        record.checker(*_arguments(record, name, 3))


def test_loading_the_records_loads_no_reader_no_enumeration_and_no_message_table():
    code = (
        "import json, sys; from pavix import _operation_records; "
        "print(json.dumps(sorted(m for m in sys.modules if m.startswith('pavix'))))"
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    loaded = json.loads(done.stdout)
    assert "pavix._operation_records" in loaded
    for module in (
        "pavix._formats",
        "pavix._reading",
        "pavix.importers",
        "pavix.types.content",
        "pavix.data.interchange_types",
        "pavix._reporting.rows",
    ):
        assert module not in loaded
