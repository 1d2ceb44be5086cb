"""The CSV exporter: one sheet with the tabular column layout, an optional header row, then
one row per unit in document order, published through the atomic output."""

# ruff: noqa: F822 -- the exporters are made from the writer rows of pavix._operations

from __future__ import annotations

from pathlib import Path
from typing import Any

from pavix._export_forms import define_exporters
from pavix._formats._shared.exporting import (  # noqa: F401 -- read by the made exporters
    run_export,
    run_export_async,
)
from pavix._formats._shared.sheet_export import bind_sheet_export, sheet_layout, unit_locales
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.io.atomic import atomic_output_from_source
from pavix.parse.write._awaitables import coroutine_function as _coroutine_function  # noqa: F401
from pavix.pavixcore import exporters_csv as _native
from pavix.tabular import TabularExportOptions

__all__ = ["export_csv", "export_csv_async"]

Structure = BaseStructure | StreamingStructure

# The arguments are checked, and the sheet options made, at the call.
_check = bind_sheet_export


def _export(
    document: Structure,
    filepath: Any,
    *,
    options: TabularExportOptions,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    with unit_locales(document, "CSV", cancellation) as located:
        fieldnames, columns, items = sheet_layout(located, options)
        # Written natively, a batch of units at a time, as the platform's CSV writer writes
        # its default dialect: comma, CRLF after every row, quotes only around cells that
        # hold a comma, a quote or a line break. Placeholders are resolved or literalized on
        # the way.
        atomic_output_from_source(
            Path(filepath),
            items,
            lambda descriptor: _native.write_csv(
                descriptor,
                fieldnames,
                options,
                columns,
                located.target_locale is None,
                located.target_locale,
                items,
                resolve_placeholders,
                cancellation,
            ),
            cancellation=cancellation,
        )


# export_csv and export_csv_async, made from the writer row of pavix._operations.
define_exporters(globals(), "pavix.exporters.csv", "export_csv")
