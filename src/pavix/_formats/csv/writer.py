"""The CSV exporter: one sheet with the tabular column layout, an optional header row, then
one row per unit in document order, published through the atomic output."""

# ruff: noqa: F822 -- the exporters are made from the writer rows of pavix._operations

from __future__ import annotations

from pathlib import Path
from typing import Any, Protocol

from pavix._export_forms import define_exporters
from pavix._formats._shared.exporting import (  # noqa: F401 -- read by the made exporters
    run_export,
    run_export_async,
)
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.parse.write._awaitables import coroutine_function as _coroutine_function  # noqa: F401
from pavix.pavixcore import records as _records

__all__ = ["export_csv", "export_csv_async"]

Structure = BaseStructure | StreamingStructure

_expect = _records.expect
_DOCUMENTS = "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"


class _Closable(Protocol):
    def close(self) -> None: ...


def _check(
    document: object,
    filepath: object,
    *,
    header_style: object,
    write_header: object,
    source_column_name: object,
    target_column_name: object,
    include_id: object,
    include_status: object,
    include_comment: object,
    include_target: object,
    column_order: object,
    resolve_placeholders: object,
) -> None:
    """The boundary type tests shared by the CSV and XLSX exporters."""
    _expect(document, (BaseStructure, StreamingStructure), _DOCUMENTS)
    for text in (header_style, source_column_name, target_column_name):
        _expect(text, str, "str")
    for switch in (
        write_header,
        include_id,
        include_status,
        include_comment,
        include_target,
        resolve_placeholders,
    ):
        _expect(switch, bool, "bool")
    _expect(column_order, tuple, "tuple")


def _export(document: Structure, filepath: Any, *, cancellation: Any, **options: Any) -> None:
    from pavix.io.locale_outputs import with_unit_locales

    # Each target locale the units carry gets its column, the unlisted ones too.
    with with_unit_locales(
        document, "Unsafe target locale for CSV output: ", cancellation
    ) as located:
        _write_csv(located, filepath, cancellation=cancellation, **options)


def _write_csv(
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
    from pavix.io.atomic import atomic_output_from_source
    from pavix.pavixcore import exporters_csv as _native
    from pavix.tabular import _export_columns, build_export_options, export_fieldnames, iter_items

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
    fieldnames = export_fieldnames(document, options)
    columns = _export_columns(document, fieldnames, options)
    # Written natively, a batch of units at a time, as the platform's CSV writer writes its
    # default dialect: comma, CRLF after every row, quotes only around cells that hold a
    # comma, a quote or a line break. Placeholders are resolved or literalized on the way.
    items = iter(iter_items(document))
    atomic_output_from_source(
        path,
        items,
        lambda descriptor: _native.write_csv(
            descriptor,
            fieldnames if options.write_header else None,
            columns,
            document.target_locale is None,
            items,
            resolve_placeholders,
            cancellation,
        ),
        cancellation=cancellation,
    )


# export_csv and export_csv_async, made from the writer row of pavix._operations.
define_exporters(globals(), "pavix.exporters.csv", "export_csv")
