"""Importing a file of any supported format from its path alone: the format is detected,
then the import, stream or asynchronous import of that format is called."""

from __future__ import annotations

import importlib
import sys

from pavix import _operations
from pavix._error_table import ErrorCode, make_error
from pavix._reading.modes import PoImportMode
from pavix._reading.options import _expect_path
from pavix._reading.projection import (
    PlaceholderSyntaxes,
    ProjectionOptions,
    _projection_options,
)
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

__all__ = [
    "import_file",
    "import_file_async",
    "stream_file",
]

# (detected format member, import, stream, asynchronous import), tried in this order. Every
# optional argument of these functions other than the projection keywords keeps its default.
_DISPATCH = (
    ("PAVIX", "import_pavix", "stream_pavix", "import_pavix_async"),
    ("PAVIX_JSON", "import_pavix_json", "stream_pavix_json", "import_pavix_json_async"),
    ("TMX", "import_tmx", "stream_tmx", "import_tmx_async"),
    ("XLIFF", "import_xliff", "stream_xliff", "import_xliff_async"),
    ("CSV", "import_csv", "stream_csv", "import_csv_async"),
    ("XLSX", "import_xlsx", "stream_xlsx", "import_xlsx_async"),
    ("DOCX", "import_docx", "stream_docx", "import_docx_async"),
    ("PPTX", "import_pptx", "stream_pptx", "import_pptx_async"),
    ("HTML", "import_html", "stream_html", "import_html_async"),
    ("PO", "import_po", "stream_po", "import_po_async"),
    ("JSON_I18N", "import_json_i18n", "stream_json_i18n", "import_json_i18n_async"),
    ("IDML", "import_idml", "stream_idml", "import_idml_async"),
)
_COLUMNS = {"import": 1, "stream": 2, "async": 3}


def _read_detected(form: str, filepath: str, projection: ProjectionOptions) -> Any:
    """The ``form`` of reading ``filepath`` in its detected format, every argument checked by
    the caller: the unchecked function of the format's form where it has one, called with
    the format's defaults by name, else its function of the package (which checks the
    options again)."""
    detection = importlib.import_module("pavix.format_detection")
    detected = detection.detect_format(filepath)
    formats = detection.PavixInputFormat
    if detected == formats.PO:
        from pavix._formats.po import importing as po

        mode = PoImportMode.AUTO
        if form == "import":
            return po._import_po_with(
                filepath=filepath,
                source_locale="",
                target_locale=None,
                mode=mode,
                progress=True,
                projection=projection,
            )
        if form == "stream":
            return po._stream_po_with(
                filepath=filepath,
                source_locale="",
                target_locale=None,
                mode=mode,
                projection=projection,
            )
        return po._import_po_async_with(
            filepath=filepath,
            source_locale="",
            target_locale=None,
            mode=mode,
            projection=projection,
        )
    if detected in (formats.PAVIX, formats.PAVIX_JSON):
        from pavix._formats.pavix import importing as interchange

        name = "pavix" if detected == formats.PAVIX else "pavix_json"
        if form == "import":
            return getattr(interchange, f"_import_{name}_with")(
                filepath=filepath, progress=True, projection=projection
            )
        function = f"_stream_{name}_with" if form == "stream" else f"_import_{name}_async_with"
        return getattr(interchange, function)(filepath=filepath, projection=projection)
    if detected in (formats.CSV, formats.XLSX):
        return _read_sheet(form, detected == formats.XLSX, filepath, projection)
    for row in _DISPATCH:
        if detected == getattr(formats, row[0]):
            # Looked up on the package, where the per-format functions are published.
            keywords = {
                field: getattr(projection, field) for field in _operations.PROJECTION_FIELDS
            }
            return getattr(sys.modules["pavix.importers"], row[_COLUMNS[form]])(
                filepath, **keywords
            )
    raise make_error(ErrorCode.no_import_detected_format, detected, filepath)


def _read_sheet(form: str, workbook: bool, filepath: str, projection: ProjectionOptions) -> Any:
    """The ``form`` of reading the CSV sheet (the XLSX ``workbook``) ``filepath`` by its
    unchecked function, the locales and the sheet's choices at their defaults."""
    if workbook:
        from pavix._formats.xlsx import importing as sheet
    else:
        from pavix._formats.csv import importing as sheet
    name = "xlsx" if workbook else "csv"
    choices = {
        field: default
        for field, _annotation, default, _check in _operations.tabular_import(sheet=workbook)
    }
    if form == "import":
        return getattr(sheet, f"_import_{name}_with")(
            filepath=filepath,
            source_locale="",
            target_locale=None,
            progress=True,
            **choices,
            projection=projection,
        )
    function = f"_stream_{name}_with" if form == "stream" else f"_import_{name}_async_with"
    return getattr(sheet, function)(
        filepath=filepath, source_locale="", target_locale=None, **choices, projection=projection
    )


def _import_file_with(filepath: str, projection: ProjectionOptions) -> BaseStructure:
    """``import_file`` with every argument checked by the caller, the projection options as
    one record."""
    return _read_detected("import", filepath, projection)


def _stream_file_with(filepath: str, projection: ProjectionOptions) -> StreamingStructure:
    """``stream_file`` with every argument checked by the caller."""
    return _read_detected("stream", filepath, projection)


def _import_file_async_with(filepath: str, projection: ProjectionOptions) -> Any:
    """``import_file_async`` with every argument checked by the caller."""
    return _read_detected("async", filepath, projection)


# Each function checks the projection options, made into one record, then the path (since
# detection reads the file), and calls the unchecked function of its form by name.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     [row for row in _operations.READERS if row["name"] == "file"],
#     {"import": "BaseStructure", "stream": "StreamingStructure", "async": "Any"},
#     checks=["_expect_path(filepath)"],
# )
def import_file(
    filepath: str,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The file as a document, read by the import of its detected format (with its bar)."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    _expect_path(filepath)
    return _import_file_with(filepath=filepath, projection=projection)


def stream_file(
    filepath: str,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The file as a stream, read by the stream of its detected format."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    _expect_path(filepath)
    return _stream_file_with(filepath=filepath, projection=projection)


def import_file_async(
    filepath: str,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> Any:
    """The asynchronous iterator of the detected format's asynchronous import; detection
    runs now, reading when the caller iterates."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    _expect_path(filepath)
    return _import_file_async_with(filepath=filepath, projection=projection)


# End of the functions made from the rows.
