"""Importing a file of any supported format from its path alone: the format is detected,
then the import, stream or asynchronous import of that format is called."""

from __future__ import annotations

import importlib

from pavix import _operations
from pavix._error_table import ErrorCode, make_error
from pavix._formats.tmx.modes import TmxParseMode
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

_LOCALES = {"source_locale": "", "target_locale": None}


def _sheet_defaults(workbook: bool) -> dict[str, Any]:
    choices = _operations.tabular_import(sheet=workbook)
    return {**_LOCALES, **{field: default for field, _annotation, default, _check in choices}}


# For each detected format: its package under ``pavix._formats``, the name its unchecked
# reading functions carry (``_import_<name>_with``, ``_stream_<name>_with``,
# ``_import_<name>_async_with``) and the arguments they take besides the path, the progress
# switch and the projection record, at the defaults of the format's public functions.
_FORMATS = {
    "PAVIX": ("pavix", "pavix", {}),
    "PAVIX_JSON": ("pavix", "pavix_json", {}),
    "TMX": (
        "tmx",
        "tmx",
        {
            "source_language": None,
            "target_language": None,
            "domain": None,
            "mode": TmxParseMode.FULL,
        },
    ),
    "XLIFF": ("xliff", "xliff", {}),
    "CSV": ("csv", "csv", _sheet_defaults(workbook=False)),
    "XLSX": ("xlsx", "xlsx", _sheet_defaults(workbook=True)),
    "DOCX": ("docx", "docx", {**_LOCALES, "options": None}),
    "PPTX": ("pptx", "pptx", {**_LOCALES, "options": None}),
    "HTML": ("html", "html", _LOCALES),
    "PO": ("po", "po", {**_LOCALES, "mode": PoImportMode.AUTO}),
    "JSON_I18N": (
        "json_i18n",
        "json_i18n",
        {**_LOCALES, "target_filepath": None, "target_filepaths": None},
    ),
    "IDML": ("idml", "idml", _LOCALES),
}
# The progress switch each form hands on, as the public functions default it: an import
# shows its bar; an Office stream takes the switch and leaves it off; the others take none.
_PROGRESS = {"import": True, "stream": False}
_TAKES_PROGRESS_IN_STREAM = ("docx", "pptx")


def _read_detected(form: str, filepath: str, projection: ProjectionOptions) -> Any:
    """The ``form`` of reading ``filepath`` in its detected format, every argument checked by
    the caller: the format's unchecked function of that form, called by name with the
    format's defaults."""
    detection = importlib.import_module("pavix.format_detection")
    detected = detection.detect_format(filepath)
    entry = _FORMATS.get(getattr(detected, "name", None))
    if entry is None:
        raise make_error(ErrorCode.no_import_detected_format, detected, filepath)
    package, name, defaults = entry
    importing = importlib.import_module(f"pavix._formats.{package}.importing")
    if form == "import":
        function = getattr(importing, f"_import_{name}_with")
    elif form == "stream":
        function = getattr(importing, f"_stream_{name}_with")
    else:
        function = getattr(importing, f"_import_{name}_async_with")
    if form == "import" or (form == "stream" and name in _TAKES_PROGRESS_IN_STREAM):
        return function(
            filepath=filepath, **defaults, progress=_PROGRESS[form], projection=projection
        )
    return function(filepath=filepath, **defaults, projection=projection)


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
