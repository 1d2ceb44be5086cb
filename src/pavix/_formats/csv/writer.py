"""The CSV exporter: one sheet with the tabular column layout, an optional header row, then
one row per unit in document order, published through the atomic output."""

import os
from pathlib import Path
from typing import Any

from pavix._coroutines.coroutine_function import coroutine_function as _coroutine_function
from pavix._formats._shared.sheet_export import sheet_layout, unit_locales
from pavix._formats._shared.tabular import ExportHeaderStyle, TabularExportOptions
from pavix._operation_records import writing_checkers
from pavix._output.atomic import _native_output_from_source
from pavix._output.output_failures import names_output
from pavix._public_home import public_home
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.pavixcore import exporters_csv as _native

__all__ = ["export_csv", "export_csv_async"]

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
    with unit_locales(document, "CSV", cancellation) as located:
        fieldnames, columns, items = sheet_layout(located, options)
        # Written natively, a batch of units at a time, as the platform's CSV writer writes
        # its default dialect: comma, CRLF after every row, quotes only around cells that
        # hold a comma, a quote or a line break. Placeholders are resolved or literalized on
        # the way.
        _native_output_from_source(
            Path(filepath),
            items,
            lambda output: _native.write_csv(
                output,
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


_checks = writing_checkers(__name__)


# export_csv and export_csv_async, made from the writer row of pavix._operations.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made_writers.writer_faces("export_csv")
def export_csv(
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
    """Writes the document as one CSV sheet."""
    _checks.export_csv(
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
def export_csv_async(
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
    """``export_csv`` on a cancellable worker thread; the arguments are checked at the call."""
    _checks.export_csv_async(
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
public_home("pavix.exporters.csv", export_csv, export_csv_async)
