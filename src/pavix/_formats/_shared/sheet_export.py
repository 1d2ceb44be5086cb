"""What the CSV and XLSX exporters share: the check of their arguments at the call, which
turns the sheet keywords into the tabular export options record the body receives, and the
sheet's layout (its column names, the part of a unit each column holds, the units)."""

from __future__ import annotations

from collections.abc import Iterator
from contextlib import contextmanager
from typing import Any

from pavix._error_table import ErrorCode, error_text
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.io.locale_outputs import with_unit_locales
from pavix.pavixcore import records as _records
from pavix.tabular import (
    TabularExportOptions,
    _export_columns,
    build_export_options,
    export_fieldnames,
    iter_items,
)

__all__ = ["bind_sheet_export", "sheet_layout", "unit_locales"]

Structure = BaseStructure | StreamingStructure

_expect = _records.expect
_DOCUMENTS = "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"
_TEXTS = ("header_style", "source_column_name", "target_column_name")
_SWITCHES = ("write_header", "include_id", "include_status", "include_comment", "include_target")


def bind_sheet_export(
    document: object, filepath: object, *, resolve_placeholders: object, **sheet: object
) -> dict[str, Any]:
    """The arguments of a CSV or XLSX export body: the call's own, checked, with the sheet
    keywords made into one ``TabularExportOptions`` (an unknown header style is refused
    here)."""
    _expect(document, (BaseStructure, StreamingStructure), _DOCUMENTS)
    for name in _TEXTS:
        _expect(sheet[name], str, "str")
    for name in _SWITCHES:
        _expect(sheet[name], bool, "bool")
    _expect(resolve_placeholders, bool, "bool")
    _expect(sheet["column_order"], tuple, "tuple")
    return {
        "document": document,
        "filepath": filepath,
        "options": build_export_options(**sheet),
        "resolve_placeholders": resolve_placeholders,
    }


@contextmanager
def unit_locales(document: Structure, shown: str, cancellation: Any) -> Iterator[Structure]:
    """The document to write: each target locale the units carry gets its column, the
    unlisted ones too (``shown`` names the format in the refusal of an unsafe one)."""
    with with_unit_locales(
        document,
        error_text(ErrorCode.unsafe_target_locale_opening, f"{shown} output"),
        cancellation,
    ) as located:
        yield located


def sheet_layout(
    document: Structure, options: TabularExportOptions
) -> tuple[list[str], list[tuple[str, str]], Iterator[Any]]:
    """The column names of the sheet, the (part, locale) each column holds for the native
    rows, and an iterator over the document's units."""
    fieldnames = export_fieldnames(document, options)
    return fieldnames, _export_columns(document, fieldnames, options), iter(iter_items(document))
