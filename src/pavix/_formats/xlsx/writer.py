"""The XLSX exporter: the CSV exporter's columns and cells as a workbook with one sheet
"Sheet1", written natively (rows in constant memory) and published through the atomic
output. A document without units gets a minimal header-only workbook."""

import os
from pathlib import Path
from typing import Any

from pavix._closing import close_iterator as _close_iterator
from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.sheet_export import sheet_layout, unit_locales
from pavix._formats._shared.tabular import ExportHeaderStyle, TabularExportOptions
from pavix._operation_records import writing_checkers
from pavix._output import atomic as _atomic
from pavix._output.output_failures import names_output
from pavix._public_home import public_home
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.export_projection import prepare_document_checked_by_caller
from pavix.pavixcore import exporters_xlsx as _native

__all__ = ["export_xlsx", "export_xlsx_async"]

Structure = BaseStructure | StreamingStructure

# The arguments are checked, and the sheet options made, at the call.


@names_output("filepath")
def _export(
    document: Structure,
    filepath: Any,
    *,
    options: TabularExportOptions,
    resolve_placeholders: bool,
    cancellation: Any,
) -> None:
    with unit_locales(document, "XLSX", cancellation) as located:
        prepared = prepare_document_checked_by_caller(located, resolve_placeholders)
        fieldnames, columns, items = sheet_layout(prepared, options)
        try:
            # The package is written by a ZIP writer, which seeks back: a pipe at the target
            # gets it once whole.
            output = _atomic.atomic_output_path(
                Path(filepath), "wb", cancellation=cancellation, seekable=True
            )
            with output:
                _native.write_units(
                    output.writer_target(),
                    fieldnames,
                    options,
                    columns,
                    prepared.target_locale is None,
                    prepared.target_locale,
                    items,
                    cancellation,
                )
        finally:
            _close_iterator(items)


_checks = writing_checkers(__name__)


# export_xlsx and export_xlsx_async, made from the writer row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.writer_faces("export_xlsx")
def export_xlsx(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    *,
    header_style: ExportHeaderStyle | str = "generic",
    write_header: bool = True,
    source_column_name: str = "",
    target_column_name: str = "",
    include_id: bool = True,
    include_status: bool = True,
    include_comment: bool = True,
    include_target: bool = True,
    column_order: tuple = (),
    resolve_placeholders: bool = True,
) -> None:
    """Writes the document as an XLSX workbook."""
    _checks.export_xlsx(
        document,
        filepath,
        header_style,
        write_header,
        source_column_name,
        target_column_name,
        include_id,
        include_status,
        include_comment,
        include_target,
        column_order,
        resolve_placeholders,
    )
    from pavix._formats._shared.tabular import export_options

    _export(
        document=document,
        filepath=filepath,
        options=export_options(
            header_style=header_style,
            write_header=write_header,
            source_column_name=source_column_name,
            target_column_name=target_column_name,
            include_id=include_id,
            include_status=include_status,
            include_comment=include_comment,
            include_target=include_target,
            column_order=column_order,
        ),
        resolve_placeholders=resolve_placeholders,
        cancellation=None,
    )


@_coroutine_function
def export_xlsx_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    *,
    header_style: ExportHeaderStyle | str = "generic",
    write_header: bool = True,
    source_column_name: str = "",
    target_column_name: str = "",
    include_id: bool = True,
    include_status: bool = True,
    include_comment: bool = True,
    include_target: bool = True,
    column_order: tuple = (),
    resolve_placeholders: bool = True,
) -> Any:
    """``export_xlsx`` on a cancellable worker thread; the arguments are checked at the call."""
    _checks.export_xlsx_async(
        document,
        filepath,
        header_style,
        write_header,
        source_column_name,
        target_column_name,
        include_id,
        include_status,
        include_comment,
        include_target,
        column_order,
        resolve_placeholders,
    )
    from pavix._formats._shared.exporting import on_worker
    from pavix._formats._shared.tabular import export_options

    return on_worker(
        _export,
        document=document,
        filepath=filepath,
        options=export_options(
            header_style=header_style,
            write_header=write_header,
            source_column_name=source_column_name,
            target_column_name=target_column_name,
            include_id=include_id,
            include_status=include_status,
            include_comment=include_comment,
            include_target=include_target,
            column_order=column_order,
        ),
        resolve_placeholders=resolve_placeholders,
    )


# End of the functions made from the rows.
public_home("pavix.exporters.xlsx", export_xlsx, export_xlsx_async)
