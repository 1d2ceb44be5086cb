"""The CSV and XLSX exporters turn their sheet keywords into one tabular export options
record at the call; the record is what reaches the writer body."""

import asyncio
import csv
import inspect

import openpyxl
import pytest

import pavix._formats.csv.writer as csv_writer
import pavix._formats.xlsx.writer as xlsx_writer
from pavix import _operations
from pavix.data.structure import BaseStructure, Data
from pavix.exporters import export_csv, export_csv_async, export_xlsx, export_xlsx_async
from pavix.tabular import ExportHeaderStyle, TabularExportOptions

DOC = BaseStructure(source_locale="en", target_locale="de", data={"k": Data("one", target="eins")})
EXPORTERS = [
    pytest.param(export_csv, export_csv_async, csv_writer, id="csv"),
    pytest.param(export_xlsx, export_xlsx_async, xlsx_writer, id="xlsx"),
]


def _changed(name, default):
    """A value of the sheet option ``name`` other than its ``default``, and the record's field
    it makes."""
    if name == "header_style":
        style = next(style for style in ExportHeaderStyle if style.value != default)
        return style.value, style
    if isinstance(default, bool):
        return not default, not default
    if isinstance(default, str):
        return default + "S", default + "S"
    if isinstance(default, tuple):
        return ("source", "id"), ("source", "id")
    raise AssertionError(f"no other value of the sheet option {name} is known here")


# (keywords given, the record's fields that differ from its defaults): none, then each option
# of the writers' rows in turn.
KEYWORDS = [({}, {})] + [
    ({name: given}, {name: field})
    for name, _annotation, default, _check in _operations.SHEET_EXPORT
    for given, field in [_changed(name, default)]
]


def _other_keywords(exporter):
    """The keywords of the exporter's public signature that are neither a sheet option nor
    ``resolve_placeholders``, at their defaults: the body takes each of them by name."""
    return {
        name: parameter.default
        for name, parameter in inspect.signature(exporter).parameters.items()
        if parameter.kind is parameter.KEYWORD_ONLY
        and name not in (*_operations.SHEET_EXPORT_FIELDS, "resolve_placeholders")
    }


@pytest.mark.parametrize(("blocking", "awaitable", "module"), EXPORTERS)
@pytest.mark.parametrize(("keywords", "fields"), KEYWORDS)
def test_the_body_receives_the_options_record(
    monkeypatch, blocking, awaitable, module, keywords, fields
):
    received = []
    monkeypatch.setattr(module, "_export", lambda **arguments: received.append(arguments))
    blocking(DOC, "out", **keywords, resolve_placeholders=False)
    asyncio.run(awaitable(DOC, "out", **keywords))
    # The keywords' defaults are the record's own.
    expected = TabularExportOptions(**fields)
    assert [arguments.pop("options") for arguments in received] == [expected, expected]
    assert [arguments.pop("resolve_placeholders") for arguments in received] == [False, True]
    # Besides the record, the body takes the document, the path, the cancellation and every
    # other keyword of the exporter at its default.
    others = _other_keywords(blocking)
    assert _other_keywords(awaitable) == others
    assert [sorted(arguments) for arguments in received] == [
        sorted(["cancellation", "document", "filepath", *others])
    ] * 2
    assert [{name: arguments[name] for name in others} for arguments in received] == [others] * 2


@pytest.mark.parametrize(("blocking", "awaitable", "module"), EXPORTERS)
def test_an_unknown_header_style_is_refused_at_the_call(tmp_path, blocking, awaitable, module):
    for export in (blocking, awaitable):
        with pytest.raises(ValueError, match="fancy"):
            export(DOC, tmp_path / "out", header_style="fancy")  # no awaitable is made
    assert list(tmp_path.iterdir()) == []


def _rows(path, fmt):
    if fmt == "csv":
        with open(path, newline="", encoding="utf-8") as handle:
            return [tuple(row) for row in csv.reader(handle)]
    workbook = openpyxl.load_workbook(path, read_only=True)  # holds the file until closed
    try:
        return [tuple("" if c is None else c for c in row) for row in workbook.active.values]
    finally:
        workbook.close()


@pytest.mark.parametrize(("blocking", "awaitable", "module"), EXPORTERS)
def test_the_record_shapes_the_written_sheet(tmp_path, blocking, awaitable, module):
    fmt = module.__name__.split(".")[-2]
    path = tmp_path / f"out.{fmt}"
    asyncio.run(
        awaitable(DOC, path, header_style="locale", include_status=False, include_comment=False)
    )
    assert _rows(path, fmt) == [("id", "en", "de"), ("k", "one", "eins")]
    blocking(DOC, path, write_header=False, column_order=("source", "id"))
    assert _rows(path, fmt) == [("one", "k")]
