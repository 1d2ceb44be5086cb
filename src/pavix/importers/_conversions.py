"""File-to-file conversions: TMX to TMX, XLIFF or CSV with conversion statistics, and CSV or
XLSX sheets to XLIFF.

The TMX conversions first let the native converter write the output without building units;
when it declines (or for CSV, which it does not write) the TMX file is streamed into the
writer of the output format. The writers are loaded when a conversion first needs them.
"""

from __future__ import annotations

import importlib
import os
import time
from collections.abc import Callable, Mapping

from pavix._formats.tmx.importing import stream_tmx
from pavix.data.structure import ConversionStats
from pavix.importers._assembly import _close_iterator, _CountingItems
from pavix.importers._readers import import_csv, import_xlsx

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


def _writer(module: str, name: str) -> Exporter:
    """The writer ``name`` of ``module``, loaded when it is called: a conversion that the
    native converter completes never loads it."""

    def write(document: Any, target_path: str) -> None:
        getattr(importlib.import_module(module), name)(document, target_path)

    write.__qualname__ = write.__name__ = name
    return write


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
    start = time.perf_counter()
    if output_format is not None:
        interchange = importlib.import_module("pavix._reading.native_gateway")
        count = interchange.convert_native_path(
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


def convert_tmx_to_tmx(
    source_path: str,
    target_path: str,
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats:
    """The TMX file rewritten as TMX 1.4 at ``target_path``."""
    return _convert_tmx(
        source_path,
        target_path,
        "tmx",
        _writer("pavix.exporters.tmx", "export_tmx"),
        source_language,
        target_language,
    )


def convert_tmx_to_xliff(
    source_path: str,
    target_path: str,
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats:
    """The TMX file written as XLIFF 1.2 at ``target_path``."""
    return _convert_tmx(
        source_path,
        target_path,
        "xliff",
        _writer("pavix.exporters.xliff", "export_xliff"),
        source_language,
        target_language,
    )


def convert_tmx_to_csv(
    source_path: str,
    target_path: str,
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats:
    """The TMX file written as a CSV sheet at ``target_path``, one column per target locale."""
    return _convert_tmx(
        source_path,
        target_path,
        None,
        _writer("pavix.exporters.csv", "export_csv"),
        source_language,
        target_language,
    )


def _write_xliff(document: Any, target_path: str) -> None:
    if document.target_locale is None and document.target_locales:
        targets = importlib.import_module("pavix.data.targets")
        documents = targets.split_targets(document)
        _writer("pavix.exporters.xliff", "export_xliff_targets")(documents, target_path)
    else:
        _writer("pavix.exporters.xliff", "export_xliff")(document, target_path)


def convert_csv_to_xliff(
    source_path: str,
    target_path: str,
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    header_mode: str = "auto",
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
    document = import_csv(
        source_path,
        source_locale,
        target_locale,
        progress=progress,
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )
    _write_xliff(document, target_path)


def convert_xlsx_to_xliff(
    source_path: str,
    target_path: str,
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    header_mode: str = "auto",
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
    document = import_xlsx(
        source_path,
        source_locale,
        target_locale,
        progress=progress,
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
    )
    _write_xliff(document, target_path)
