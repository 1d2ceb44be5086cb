"""Importing a file of any supported format from its path alone: the format is detected,
then the import, stream or asynchronous import of that format is called."""

from __future__ import annotations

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


# Each detected format's unchecked reading functions (the import, the stream, the
# asynchronous import), imported when a file of the format is first read, and the arguments
# they take besides the path, the progress switch and the projection record, at the defaults
# of the format's public functions.
def _pavix_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.pavix.importing import (
        _import_pavix_async_with,
        _import_pavix_with,
        _stream_pavix_with,
    )

    return _import_pavix_with, _stream_pavix_with, _import_pavix_async_with, {}


def _pavix_json_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.pavix.importing import (
        _import_pavix_json_async_with,
        _import_pavix_json_with,
        _stream_pavix_json_with,
    )

    return _import_pavix_json_with, _stream_pavix_json_with, _import_pavix_json_async_with, {}


def _tmx_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.tmx.importing import (
        _import_tmx_async_with,
        _import_tmx_with,
        _stream_tmx_with,
    )

    return (
        _import_tmx_with,
        _stream_tmx_with,
        _import_tmx_async_with,
        {
            "source_language": None,
            "target_language": None,
            "domain": None,
            "mode": TmxParseMode.FULL,
        },
    )


def _xliff_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.xliff.importing import (
        _import_xliff_async_with,
        _import_xliff_with,
        _stream_xliff_with,
    )

    return _import_xliff_with, _stream_xliff_with, _import_xliff_async_with, {}


def _csv_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.csv.importing import (
        _import_csv_async_with,
        _import_csv_with,
        _stream_csv_with,
    )

    return (
        _import_csv_with,
        _stream_csv_with,
        _import_csv_async_with,
        _sheet_defaults(workbook=False),
    )


def _xlsx_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.xlsx.importing import (
        _import_xlsx_async_with,
        _import_xlsx_with,
        _stream_xlsx_with,
    )

    return (
        _import_xlsx_with,
        _stream_xlsx_with,
        _import_xlsx_async_with,
        _sheet_defaults(workbook=True),
    )


def _docx_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.docx.importing import (
        _import_docx_async_with,
        _import_docx_with,
        _stream_docx_with,
    )

    return (
        _import_docx_with,
        _stream_docx_with,
        _import_docx_async_with,
        {**_LOCALES, "options": None},
    )


def _pptx_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.pptx.importing import (
        _import_pptx_async_with,
        _import_pptx_with,
        _stream_pptx_with,
    )

    return (
        _import_pptx_with,
        _stream_pptx_with,
        _import_pptx_async_with,
        {**_LOCALES, "options": None},
    )


def _html_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.html.importing import (
        _import_html_async_with,
        _import_html_with,
        _stream_html_with,
    )

    return _import_html_with, _stream_html_with, _import_html_async_with, _LOCALES


def _po_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.po.importing import (
        _import_po_async_with,
        _import_po_with,
        _stream_po_with,
    )

    return (
        _import_po_with,
        _stream_po_with,
        _import_po_async_with,
        {**_LOCALES, "mode": PoImportMode.AUTO},
    )


def _json_i18n_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.json_i18n.importing import (
        _import_json_i18n_async_with,
        _import_json_i18n_with,
        _stream_json_i18n_with,
    )

    return (
        _import_json_i18n_with,
        _stream_json_i18n_with,
        _import_json_i18n_async_with,
        {**_LOCALES, "target_filepath": None, "target_filepaths": None},
    )


def _idml_readers() -> tuple[Any, Any, Any, dict[str, Any]]:
    from pavix._formats.idml.importing import (
        _import_idml_async_with,
        _import_idml_with,
        _stream_idml_with,
    )

    return _import_idml_with, _stream_idml_with, _import_idml_async_with, _LOCALES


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
# The progress switch each form hands on, as the public functions default it: an import
# shows its bar; an Office stream takes the switch and leaves it off; the others take none.
_PROGRESS = {"import": True, "stream": False}
_FORMS = ("import", "stream", "async")
_OFFICE = ("DOCX", "PPTX")


def _read_detected(form: str, filepath: str, projection: ProjectionOptions) -> Any:
    """The ``form`` of reading ``filepath`` in its detected format, every argument checked by
    the caller: the format's unchecked function of that form, called by name with the
    format's defaults."""
    from pavix.format_detection import detect_format

    detected = detect_format(filepath)
    readers = _FORMATS.get(getattr(detected, "name", None))
    if readers is None:
        raise make_error(ErrorCode.no_import_detected_format, detected, filepath)
    *functions, defaults = readers()
    function = functions[_FORMS.index(form)]
    if form == "import" or (form == "stream" and detected.name in _OFFICE):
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
