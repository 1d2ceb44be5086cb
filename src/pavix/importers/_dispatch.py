"""Importing a file of any supported format from its path alone: the format is detected,
then the import, stream or asynchronous import of that format is called."""

from __future__ import annotations

from pavix import _api
from pavix._error_table import ErrorCode, make_error
from pavix._formats._shared.reading import reading_defaults
from pavix._reading.projection import PlaceholderSyntaxes, ProjectionOptions
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Mapping
    from typing import Any

__all__ = [
    "import_file",
    "import_file_async",
    "stream_file",
]


# Each detected format's unchecked reading functions (the import, the stream, the
# asynchronous import), imported when a file of the format is first read; they are called
# with the defaults of the format's row besides the path and the projection record.
def _pavix_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.pavix.importing import (
        _import_pavix_async_with,
        _import_pavix_with,
        _stream_pavix_with,
    )

    return _import_pavix_with, _stream_pavix_with, _import_pavix_async_with


def _pavix_json_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.pavix.importing import (
        _import_pavix_json_async_with,
        _import_pavix_json_with,
        _stream_pavix_json_with,
    )

    return _import_pavix_json_with, _stream_pavix_json_with, _import_pavix_json_async_with


def _tmx_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.tmx.importing import (
        _import_tmx_async_with,
        _import_tmx_with,
        _stream_tmx_with,
    )

    return _import_tmx_with, _stream_tmx_with, _import_tmx_async_with


def _xliff_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.xliff.importing import (
        _import_xliff_async_with,
        _import_xliff_with,
        _stream_xliff_with,
    )

    return _import_xliff_with, _stream_xliff_with, _import_xliff_async_with


def _csv_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.csv.importing import (
        _import_csv_async_with,
        _import_csv_with,
        _stream_csv_with,
    )

    return _import_csv_with, _stream_csv_with, _import_csv_async_with


def _xlsx_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.xlsx.importing import (
        _import_xlsx_async_with,
        _import_xlsx_with,
        _stream_xlsx_with,
    )

    return _import_xlsx_with, _stream_xlsx_with, _import_xlsx_async_with


def _docx_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.docx.importing import (
        _import_docx_async_with,
        _import_docx_with,
        _stream_docx_with,
    )

    return _import_docx_with, _stream_docx_with, _import_docx_async_with


def _pptx_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.pptx.importing import (
        _import_pptx_async_with,
        _import_pptx_with,
        _stream_pptx_with,
    )

    return _import_pptx_with, _stream_pptx_with, _import_pptx_async_with


def _html_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.html.importing import (
        _import_html_async_with,
        _import_html_with,
        _stream_html_with,
    )

    return _import_html_with, _stream_html_with, _import_html_async_with


def _po_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.po.importing import (
        _import_po_async_with,
        _import_po_with,
        _stream_po_with,
    )

    return _import_po_with, _stream_po_with, _import_po_async_with


def _json_i18n_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.json_i18n.importing import (
        _import_json_i18n_async_with,
        _import_json_i18n_with,
        _stream_json_i18n_with,
    )

    return _import_json_i18n_with, _stream_json_i18n_with, _import_json_i18n_async_with


def _idml_readers() -> tuple[Any, Any, Any]:
    from pavix._formats.idml.importing import (
        _import_idml_async_with,
        _import_idml_with,
        _stream_idml_with,
    )

    return _import_idml_with, _stream_idml_with, _import_idml_async_with


_FORMATS = {
    "PAVIX": _pavix_readers,
    "PAVIX_JSON": _pavix_json_readers,
    "TMX": _tmx_readers,
    "XLIFF": _xliff_readers,
    "CSV": _csv_readers,
    "XLSX": _xlsx_readers,
    "DOCX": _docx_readers,
    "PPTX": _pptx_readers,
    "HTML": _html_readers,
    "PO": _po_readers,
    "JSON_I18N": _json_i18n_readers,
    "IDML": _idml_readers,
}
_FORMS = ("import", "stream", "async")


def read_detected(
    form: str,
    filepath: str,
    projection: ProjectionOptions,
    given: Mapping[str, Mapping[str, Any]] | None = None,
) -> Any:
    """The ``form`` of reading ``filepath`` in its detected format, every argument checked by
    the caller: the format's unchecked function of that form, called by name with the
    defaults of the format's row (an import with its bar), but for what ``given`` holds for
    the format (by its row's name)."""
    from pavix.format_detection import detect_format

    detected = detect_format(filepath)
    readers = _FORMATS.get(getattr(detected, "name", None))
    if readers is None:
        raise make_error(ErrorCode.no_import_detected_format, detected, filepath)
    name = detected.name.lower()
    arguments = {**reading_defaults(name, form), **(given or {}).get(name, {})}
    function = readers()[_FORMS.index(form)]
    return function(filepath=filepath, **arguments, projection=projection)


def _import_file_with(filepath: str, projection: ProjectionOptions) -> BaseStructure:
    """``import_file`` with every argument checked by the caller, the projection options as
    one record."""
    return read_detected("import", filepath, projection)


def _stream_file_with(filepath: str, projection: ProjectionOptions) -> StreamingStructure:
    """``stream_file`` with every argument checked by the caller."""
    return read_detected("stream", filepath, projection)


def _import_file_async_with(filepath: str, projection: ProjectionOptions) -> Any:
    """``import_file_async`` with every argument checked by the caller."""
    return read_detected("async", filepath, projection)


# Each function checks its arguments once, by its row, and calls the unchecked function of
# its form by name with the projection options made into one record.
_checks = _api.pipeline_checkers("import_file", "stream_file", "import_file_async")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     [row for row in _operations.READERS if row["name"] == "file"],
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
    _checks.import_file(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_file_with(
        filepath=filepath,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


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
    _checks.stream_file(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _stream_file_with(
        filepath=filepath,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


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
    _checks.import_file_async(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_file_async_with(
        filepath=filepath,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


# End of the functions made from the rows.
