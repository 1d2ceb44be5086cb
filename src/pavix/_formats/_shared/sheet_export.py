"""What the CSV and XLSX exporters share: the sheet's layout (its column names, the part of a
unit each column holds, the units) and the target locales it gets columns for."""

from __future__ import annotations

from collections.abc import Iterator
from contextlib import contextmanager
from typing import Any

from pavix._formats._shared.locale_outputs import with_unit_locales
from pavix._formats._shared.tabular import (
    TabularExportOptions,
    _export_columns,
    export_fieldnames,
    iter_items,
)
from pavix._reporting.table import ErrorCode, error_text
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["sheet_layout", "unit_locales"]

Structure = BaseStructure | StreamingStructure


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
