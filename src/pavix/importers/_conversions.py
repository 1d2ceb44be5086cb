"""File-to-file conversions: TMX to TMX, XLIFF or CSV with conversion statistics, and CSV or
XLSX sheets to XLIFF.

The TMX conversions first let the native converter write the output without building units;
when it declines (or for CSV, which it does not write) the TMX file is streamed into the
writer of the output format. The writers are loaded when a conversion first needs them.
"""

from __future__ import annotations

import os
import time
from collections.abc import Callable, Mapping

from pavix import _operation_records
from pavix._formats._shared.tabular import (
    HeaderMode,
    TabularImportOptions,
    export_options,
    import_options,
)
from pavix._formats.csv.importing import _import_csv_with
from pavix._formats.tmx.importing import _stream_tmx_with, stream_tmx
from pavix._formats.tmx.modes import TmxParseMode
from pavix._formats.xlsx.importing import _import_xlsx_with
from pavix._output.output_guard import refuse_output_over_source
from pavix._reading import native_gateway as _interchange
from pavix._reading.assembly import _close_iterator, _CountingItems
from pavix._reading.projection import DEFAULT_PROJECTION
from pavix.data.structure import ConversionStats
from pavix.importers import _dispatch

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    # A writer of a document to a path.
    Exporter = Callable[[Any, str], None]

__all__ = [
    "_convert_tmx",
    "convert_csv_to_xliff",
    "convert_tmx_to_csv",
    "convert_tmx_to_tmx",
    "convert_tmx_to_xliff",
    "convert_xlsx_to_xliff",
]


# The public exporters a conversion of unchecked arguments writes with, loaded when one is
# called: a conversion that the native converter completes loads none.
def _export_tmx(document: Any, target_path: str) -> None:
    # Lazy: a conversion the native converter completes loads no writer.
    from pavix._formats.tmx.writer import export_tmx

    export_tmx(document, target_path)


def _export_xliff(document: Any, target_path: str) -> None:
    # Lazy: a conversion the native converter completes loads no writer.
    from pavix._formats.xliff.writer import export_xliff

    export_xliff(document, target_path)


def _export_xliff_targets(documents: Any, target_path: str) -> None:
    # Lazy: a conversion the native converter completes loads no writer.
    from pavix._formats.xliff.writer import export_xliff_targets

    export_xliff_targets(documents, target_path)


def _export_csv(document: Any, target_path: str) -> None:
    # Lazy: a conversion the native converter completes loads no writer.
    from pavix._formats.csv.writer import export_csv

    export_csv(document, target_path)


def _convert_tmx(
    source_path: str,
    target_path: str,
    output_format: str | None,
    exporter: Exporter,
    source_language: str | None,
    target_language: str | None,
) -> ConversionStats:
    """Converts natively when ``output_format`` is given and the native side accepts the
    file; otherwise streams the TMX file into ``exporter(document, target_path)``."""
    return _converted_tmx(
        source_path,
        target_path,
        output_format,
        exporter,
        source_language,
        target_language,
        arguments_checked=False,
    )


def _converted_tmx(
    source_path,
    target_path,
    output_format,
    exporter,
    source_language,
    target_language,
    *,
    arguments_checked,
) -> ConversionStats:
    """``_convert_tmx``; where the caller has checked the paths (as texts) and the
    languages, the native converter and the reader check nothing again."""
    start = time.perf_counter()
    if output_format is not None:
        if arguments_checked:
            count = _interchange.convert_checked_by_caller(
                source_path,
                target_path,
                "tmx",
                output_format,
                source_language,
                target_language,
                "full",
                False,
            )
        else:
            count = _interchange.convert_native_path(
                source_path,
                target_path,
                "tmx",
                output_format,
                source_language=source_language,
                target_language=target_language,
                mode="full",
                copy_if_same=False,
            )
        if count is not None:
            return ConversionStats(
                units_read=count,
                units_written=count,
                input_bytes=os.path.getsize(source_path),
                output_bytes=os.path.getsize(target_path),
                seconds=time.perf_counter() - start,
            )
    if arguments_checked:
        document = _stream_tmx_with(
            filepath=source_path,
            source_language=source_language,
            target_language=target_language,
            domain=None,
            mode=TmxParseMode.FULL,
            projection=DEFAULT_PROJECTION,
        )
    else:
        document = stream_tmx(source_path, source_language, target_language)
    items = document.items
    counting = _CountingItems(items)
    document.items = counting
    try:
        exporter(document, target_path)
    finally:
        # A writer that stopped early (or failed) leaves the reader to be closed here.
        _close_iterator(items)
    return ConversionStats(
        units_read=counting.count,
        units_written=counting.count,
        input_bytes=os.path.getsize(source_path),
        output_bytes=os.path.getsize(target_path) if os.path.exists(target_path) else 0,
        seconds=time.perf_counter() - start,
    )


# The other road's writers of a conversion whose arguments are checked: each format's body,
# with each public writer's defaults.
def _write_tmx(document: Any, target_path: str) -> None:
    # Lazy: a conversion the native converter completes loads no writer.
    from pavix._formats.tmx.writer import _export

    _export(document=document, filepath=target_path, resolve_placeholders=True, cancellation=None)


def _write_xliff_document(document: Any, target_path: str) -> None:
    # Lazy: a conversion the native converter completes loads no writer.
    from pavix._formats.xliff.writer import _export

    _export(
        document=document,
        filepath=target_path,
        group_by_resource=False,
        resolve_placeholders=True,
        cancellation=None,
    )


def _write_csv(document: Any, target_path: str) -> None:
    # Lazy: a conversion the native converter completes loads no writer.
    from pavix._formats.csv.writer import _export

    _export(
        document=document,
        filepath=target_path,
        options=export_options(
            header_style="generic",
            write_header=True,
            source_column_name="",
            target_column_name="",
            include_id=True,
            include_status=True,
            include_comment=True,
            include_target=True,
            column_order=(),
        ),
        resolve_placeholders=True,
        cancellation=None,
    )


# By TMX conversion: the output format the native converter writes (None: none), the
# writer of the other road, and that road's writer of checked arguments.
_TMX_OUTPUTS = {
    "convert_tmx_to_tmx": ("tmx", _export_tmx, _write_tmx),
    "convert_tmx_to_xliff": ("xliff", _export_xliff, _write_xliff_document),
    "convert_tmx_to_csv": (None, _export_csv, _write_csv),
}


def _convert_tmx_as(
    name: str,
    /,
    *,
    source_path: str,
    target_path: str,
    source_language: str | None,
    target_language: str | None,
) -> ConversionStats:
    """The TMX conversion ``name`` of paths (as texts) and languages its caller has checked:
    the native converter and the reader check nothing again; the other road writes through the
    public writer of the output format."""
    output_format, writer, _checked_writer = _TMX_OUTPUTS[name]
    return _tmx_conversion(
        name,
        source_path,
        target_path,
        output_format,
        writer,
        source_language,
        target_language,
    )


def _tmx_conversion(
    name: str,
    source: str,
    target: str,
    output_format: str | None,
    write: Exporter,
    source_language: str | None,
    target_language: str | None,
) -> ConversionStats:
    refuse_output_over_source(name, target, "target_path", source, "source_path")
    return _converted_tmx(
        source,
        target,
        output_format,
        write,
        source_language,
        target_language,
        arguments_checked=True,
    )


def _convert_tmx_checked_by_caller(
    name: str, source: str, target: str, source_language: str | None, target_language: str | None
) -> ConversionStats:
    """The TMX conversion ``name`` of a caller that has checked every argument, whose other
    road writes with the format's body."""
    output_format, _writer_path, write = _TMX_OUTPUTS[name]
    return _tmx_conversion(
        name, source, target, output_format, write, source_language, target_language
    )


# The conversions of ``pavix.quick_parse``, whose functions have checked the arguments.
def _convert_tmx_to_tmx_with(source, target, source_language, target_language):
    """``convert_tmx_to_tmx`` of arguments checked already."""
    return _convert_tmx_checked_by_caller(
        "convert_tmx_to_tmx", source, target, source_language, target_language
    )


def _convert_tmx_to_xliff_with(source, target, source_language, target_language):
    """``convert_tmx_to_xliff`` of arguments checked already."""
    return _convert_tmx_checked_by_caller(
        "convert_tmx_to_xliff", source, target, source_language, target_language
    )


def _convert_tmx_to_csv_with(source, target, source_language, target_language):
    """``convert_tmx_to_csv`` of arguments checked already."""
    return _convert_tmx_checked_by_caller(
        "convert_tmx_to_csv", source, target, source_language, target_language
    )


def _split_targets(document: Any) -> Any:
    """One document per target locale of a sheet read with several, else None."""
    if document.target_locale is None and document.target_locales:
        # Loaded when a sheet with several target locales is first split.
        from pavix.data.targets import split_targets

        return split_targets(document)
    return None


def _write_xliff(document: Any, target_path: str) -> None:
    documents = _split_targets(document)
    if documents is not None:
        _export_xliff_targets(documents, target_path)
    else:
        _export_xliff(document, target_path)


def _write_sheet_xliff(document: Any, target_path: str) -> None:
    """``_write_xliff`` of a sheet read from arguments checked already."""
    documents = _split_targets(document)
    if documents is None:
        _write_xliff_document(document, target_path)
        return
    # Lazy: a conversion the native converter completes loads no writer.
    from pavix._formats.xliff.writer import _export_targets

    _export_targets(
        documents=documents,
        filepath=target_path,
        group_by_resource=False,
        resolve_placeholders=True,
        cancellation=None,
    )


# The unchecked import of each sheet conversion.
_SHEET_IMPORTS = {
    "convert_csv_to_xliff": _import_csv_with,
    "convert_xlsx_to_xliff": _import_xlsx_with,
}


def _convert_sheet(
    name: str,
    /,
    *,
    source_path: str,
    target_path: str,
    source_locale: str,
    target_locale: str | None,
    options: TabularImportOptions,
    progress: bool,
) -> None:
    """The sheet conversion ``name`` of arguments its caller has checked (the paths as texts,
    the tabular choices as their record): the sheet read by its unchecked import, then
    written as XLIFF by the public writers."""
    _sheet_conversion(
        name,
        source_path,
        target_path,
        source_locale,
        target_locale,
        options,
        progress,
        _write_xliff,
    )


def _sheet_conversion(
    name, source, target, source_locale, target_locale, options, progress, write
) -> None:
    refuse_output_over_source(name, target, "target_path", source, "source_path")
    # Every reading keyword the conversion does not take is read at its row's default.
    sheet = name.removeprefix("convert_").removesuffix("_to_xliff")
    document = _SHEET_IMPORTS[name](
        filepath=source,
        **{
            **_dispatch._format_reading(sheet).defaults["import"],
            "source_locale": source_locale,
            "target_locale": target_locale,
            "progress": progress,
            "options": options,
        },
        projection=DEFAULT_PROJECTION,
    )
    write(document, target)


def _convert_csv_to_xliff_with(source, target, source_locale, target_locale, progress):
    """``convert_csv_to_xliff`` of arguments checked already, every other one at its default."""
    options = _dispatch._format_reading("csv").defaults["import"]["options"]
    return _sheet_conversion(
        "convert_csv_to_xliff",
        source,
        target,
        source_locale,
        target_locale,
        options,
        progress,
        _write_sheet_xliff,
    )


def _convert_xlsx_to_xliff_with(source, target, source_locale, target_locale, progress):
    """``convert_xlsx_to_xliff`` of arguments checked already, every other one at its default."""
    options = _dispatch._format_reading("xlsx").defaults["import"]["options"]
    return _sheet_conversion(
        "convert_xlsx_to_xliff",
        source,
        target,
        source_locale,
        target_locale,
        options,
        progress,
        _write_sheet_xliff,
    )


# Each conversion checks its arguments once, by its row (a path object taken for a path as
# well, as the conversions always have), and calls the conversion of checked arguments by
# name, a sheet's choices made into one record.
_checks = _operation_records.checkers(
    "convert_tmx_to_tmx",
    "convert_tmx_to_xliff",
    "convert_tmx_to_csv",
    "convert_csv_to_xliff",
    "convert_xlsx_to_xliff",
)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# [
#     *made.checked_operations(
#         [name for name in _TMX_OUTPUTS],
#         "_convert_tmx_as",
#         leading="{function}",
#         path_objects=True,
#     ),
#     *made.checked_operations(
#         [name for name in _SHEET_IMPORTS],
#         "_convert_sheet",
#         leading="{function}",
#         path_objects=True,
#     ),
# ]
def convert_tmx_to_tmx(
    source_path: str,
    target_path: str,
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats:
    """The TMX file rewritten as TMX 1.4 at ``target_path``."""
    (
        source_path,
        target_path,
        source_language,
        target_language,
    ) = _checks.convert_tmx_to_tmx(source_path, target_path, source_language, target_language)
    return _convert_tmx_as(
        "convert_tmx_to_tmx",
        source_path=source_path,
        target_path=target_path,
        source_language=source_language,
        target_language=target_language,
    )


def convert_tmx_to_xliff(
    source_path: str,
    target_path: str,
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats:
    """The TMX file written as XLIFF 1.2 at ``target_path``."""
    (
        source_path,
        target_path,
        source_language,
        target_language,
    ) = _checks.convert_tmx_to_xliff(source_path, target_path, source_language, target_language)
    return _convert_tmx_as(
        "convert_tmx_to_xliff",
        source_path=source_path,
        target_path=target_path,
        source_language=source_language,
        target_language=target_language,
    )


def convert_tmx_to_csv(
    source_path: str,
    target_path: str,
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats:
    """The TMX file written as a CSV sheet at ``target_path``, one column per target locale."""
    (
        source_path,
        target_path,
        source_language,
        target_language,
    ) = _checks.convert_tmx_to_csv(source_path, target_path, source_language, target_language)
    return _convert_tmx_as(
        "convert_tmx_to_csv",
        source_path=source_path,
        target_path=target_path,
        source_language=source_language,
        target_language=target_language,
    )


def convert_csv_to_xliff(
    source_path: str,
    target_path: str,
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    header_mode: HeaderMode | str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    progress: bool = True,
) -> None:
    """The CSV sheet as one XLIFF 1.2 file, one file element per target locale."""
    (
        source_path,
        target_path,
        source_locale,
        target_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        preserve_extra_columns,
        strict_language_headers,
        progress,
    ) = _checks.convert_csv_to_xliff(
        source_path,
        target_path,
        source_locale,
        target_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        preserve_extra_columns,
        strict_language_headers,
        progress,
    )
    return _convert_sheet(
        "convert_csv_to_xliff",
        source_path=source_path,
        target_path=target_path,
        source_locale=source_locale,
        target_locale=target_locale,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name="",
            sheet_index=0,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        progress=progress,
    )


def convert_xlsx_to_xliff(
    source_path: str,
    target_path: str,
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    header_mode: HeaderMode | str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    progress: bool = True,
) -> None:
    """The XLSX worksheet as one XLIFF 1.2 file, one file element per target locale."""
    (
        source_path,
        target_path,
        source_locale,
        target_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        progress,
    ) = _checks.convert_xlsx_to_xliff(
        source_path,
        target_path,
        source_locale,
        target_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        progress,
    )
    return _convert_sheet(
        "convert_xlsx_to_xliff",
        source_path=source_path,
        target_path=target_path,
        source_locale=source_locale,
        target_locale=target_locale,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name=sheet_name,
            sheet_index=sheet_index,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        progress=progress,
    )


# End of the functions made from the rows.
