"""File-to-file conversions: TMX to TMX, XLIFF or CSV with conversion statistics, and CSV or
XLSX sheets to XLIFF.

The TMX conversions first let the native converter write the output without building units;
when it declines (or for CSV, which it does not write) the TMX file is streamed into the
writer of the output format. The writers are loaded when a conversion first needs them.
"""

# ruff: noqa: F822 -- the conversions are made from the rows of pavix._operations

from __future__ import annotations

import importlib
import os
import time
from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix import _api, _operations
from pavix._formats.csv.importing import import_csv
from pavix._formats.tmx.importing import stream_tmx
from pavix._formats.xlsx.importing import import_xlsx
from pavix._reading import native_gateway as _interchange
from pavix.data.structure import ConversionStats
from pavix.importers._assembly import _close_iterator, _CountingItems
from pavix.io.output_guard import refuse_output_over_source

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


# By TMX conversion: the output format the native converter writes (None: none), and the
# writer (module, name) of the other road.
_TMX_OUTPUTS = {
    "convert_tmx_to_tmx": ("tmx", ("pavix.exporters.tmx", "export_tmx")),
    "convert_tmx_to_xliff": ("xliff", ("pavix.exporters.xliff", "export_xliff")),
    "convert_tmx_to_csv": (None, ("pavix.exporters.csv", "export_csv")),
}


def _convert_tmx_as(name: str, arguments: dict[str, Any]) -> ConversionStats:
    """The TMX conversion ``name`` with its ``locals()``."""
    output_format, writer = _TMX_OUTPUTS[name]
    source_path, target_path, source_language, target_language = arguments.values()
    refuse_output_over_source(name, target_path, "target_path", source_path, "source_path")
    return _convert_tmx(
        source_path, target_path, output_format, _writer(*writer), source_language, target_language
    )


def _write_xliff(document: Any, target_path: str) -> None:
    if document.target_locale is None and document.target_locales:
        # Loaded when a sheet with several target locales is first split.
        targets = importlib.import_module("pavix.data.targets")
        documents = targets.split_targets(document)
        _writer("pavix.exporters.xliff", "export_xliff_targets")(documents, target_path)
    else:
        _writer("pavix.exporters.xliff", "export_xliff")(document, target_path)


_SHEET_IMPORTS = {"convert_csv_to_xliff": import_csv, "convert_xlsx_to_xliff": import_xlsx}


def _convert_sheet(name: str, arguments: dict[str, Any]) -> None:
    """The sheet conversion ``name`` with its ``locals()``: the sheet read by its import with
    every other argument as given, then written as XLIFF."""
    options = dict(arguments)
    source_path = options.pop("source_path")
    target_path = options.pop("target_path")
    refuse_output_over_source(name, target_path, "target_path", source_path, "source_path")
    locales = (options.pop("source_locale"), options.pop("target_locale"))
    document = _SHEET_IMPORTS[name](source_path, *locales, **options)
    _write_xliff(document, target_path)


_api.define_functions(
    globals(),
    [
        {
            **row,
            "body": (
                f"return _convert_tmx_as({row['name']!r}, locals())"
                if row["name"] in _TMX_OUTPUTS
                else f"return _convert_sheet({row['name']!r}, locals())"
            ),
        }
        for row in _operations.CONVERTERS
    ],
)
