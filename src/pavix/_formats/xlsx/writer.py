"""The XLSX exporter: the CSV exporter's columns and cells as a workbook with one sheet
"Sheet1", written natively (rows in constant memory) and published through the atomic
output. A document without units gets a minimal header-only workbook."""

# ruff: noqa: F822 -- the exporters are made from the writer rows of pavix._operations

from __future__ import annotations

from pathlib import Path
from typing import Any

from pavix._closing import close_iterator as _close_iterator
from pavix._export_forms import define_exporters
from pavix._formats._shared.exporting import (  # noqa: F401 -- read by the made exporters
    run_export,
    run_export_async,
)
from pavix._formats.csv.writer import _check  # noqa: F401 -- read by the made exporters
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parse.write._awaitables import coroutine_function as _coroutine_function  # noqa: F401

__all__ = ["export_xlsx", "export_xlsx_async"]

Structure = BaseStructure | StreamingStructure


def _export(document: Structure, filepath: Any, *, cancellation: Any, **options: Any) -> None:
    from pavix.io.locale_outputs import with_unit_locales

    # Each target locale the units carry gets its column, the unlisted ones too.
    with with_unit_locales(
        document, "Unsafe target locale for XLSX output: ", cancellation
    ) as located:
        _write_xlsx(located, filepath, cancellation=cancellation, **options)


def _write_xlsx(
    document: Structure,
    filepath: Any,
    *,
    header_style: str,
    write_header: bool,
    source_column_name: str,
    target_column_name: str,
    include_id: bool,
    include_status: bool,
    include_comment: bool,
    include_target: bool,
    column_order: tuple,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    from pavix.export_projection import prepare_export_document
    from pavix.io.atomic import atomic_output_path
    from pavix.pavixcore import exporters_xlsx as _native
    from pavix.tabular import _export_columns, build_export_options, export_fieldnames, iter_items

    prepared = prepare_export_document(document, resolve_placeholders=resolve_placeholders)
    path = Path(filepath)
    options = build_export_options(
        header_style=header_style,
        write_header=write_header,
        source_column_name=source_column_name,
        target_column_name=target_column_name,
        include_id=include_id,
        include_status=include_status,
        include_comment=include_comment,
        include_target=include_target,
        column_order=column_order,
    )
    fieldnames = export_fieldnames(prepared, options)
    columns = _export_columns(prepared, fieldnames, options)
    items = iter(iter_items(prepared))
    try:
        with atomic_output_path(path, "wb", cancellation=cancellation) as stream:
            _native.write_units(
                stream.fileno(),
                fieldnames,
                options.write_header,
                columns,
                prepared.target_locale is None,
                items,
                cancellation,
            )
    finally:
        _close_iterator(items)


# export_xlsx and export_xlsx_async, made from the writer row of pavix._operations.
define_exporters(globals(), "pavix.exporters.xlsx", "export_xlsx")
