"""Importing a file of any supported format from its path alone: the format is detected,
then the import, stream or asynchronous import of that format is called."""

from __future__ import annotations

import importlib
import sys

from pavix import _operations
from pavix._error_table import ErrorCode, make_error
from pavix._reading.options import _expect_path
from pavix._reading.projection import (
    PlaceholderSyntaxes,
    _check_projection_options,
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


def _dispatch(form: str, arguments: dict[str, Any]) -> Any:
    """The ``form`` of the detected format's reading, with a function's ``arguments`` (its
    ``locals()``): the projection options and the path are checked first, since detection
    reads the file; the options are then handed as given to the function of the format,
    which makes them the one record of the read."""
    keywords = dict(arguments)
    filepath = keywords.pop("filepath")
    _check_projection_options(*(keywords[field] for field in _operations.PROJECTION_FIELDS))
    _expect_path(filepath)
    detection = importlib.import_module("pavix.format_detection")
    detected = detection.detect_format(filepath)
    formats = detection.PavixInputFormat
    for row in _DISPATCH:
        if detected == getattr(formats, row[0]):
            # Looked up on the package, where the per-format functions are published.
            return getattr(sys.modules["pavix.importers"], row[_COLUMNS[form]])(
                filepath, **keywords
            )
    raise make_error(ErrorCode.no_import_detected_format, detected, filepath)


# import_file, stream_file and import_file_async.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.reader_functions(
#     [row for row in _operations.READERS if row["name"] == "file"],
#     "return _dispatch({form!r}, locals())",
#     {"import": "BaseStructure", "stream": "StreamingStructure", "async": "Any"},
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
    return _dispatch("import", locals())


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
    return _dispatch("stream", locals())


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
    return _dispatch("async", locals())


# End of the functions made from the rows.
