"""Importing a file of any supported format from its path alone: the format is detected,
then the import, stream or asynchronous import of that format is called."""

from __future__ import annotations

from dataclasses import dataclass

from pavix import _operation_records
from pavix._reading.projection import PlaceholderSyntaxes, ProjectionOptions
from pavix._reporting.input_naming import name_input_failure
from pavix._reporting.table import ErrorCode, make_error
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, StreamingStructure

TYPE_CHECKING = False
if TYPE_CHECKING:
    import os
    from collections.abc import Callable, Mapping
    from typing import Any

__all__ = [
    "import_file",
    "import_file_async",
    "stream_file",
]


@dataclass(frozen=True)
class FormatReading:
    """How a detected format is read: its unchecked function of each form (the import, the
    stream, the asynchronous import) and the arguments each takes besides the path and the
    projection record, at the defaults of the format's row. Each is written out from the
    row by the generator (``_format_reading``), so a detected read loads that format only."""

    functions: Mapping[str, Callable[..., Any]]
    defaults: Mapping[str, Mapping[str, Any]]


# The record of each format, written from its reading row: a detected read calls the
# format's functions it names and hands on the defaults it holds, reading no row at the call.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.reading_records()
def _format_reading(format_name: str) -> FormatReading | None:
    """The reading record of the format detected as ``format_name``, or None."""
    match format_name.lower():
        case "pavix":
            from pavix._formats.pavix.importing import (
                _import_pavix_async_with,
                _import_pavix_with,
                _stream_pavix_with,
            )

            return FormatReading(
                functions={
                    "import": _import_pavix_with,
                    "stream": _stream_pavix_with,
                    "async": _import_pavix_async_with,
                },
                defaults={
                    "import": {
                        "progress": True,
                    },
                    "stream": {},
                    "async": {},
                },
            )
        case "pavix_json":
            from pavix._formats.pavix.importing import (
                _import_pavix_json_async_with,
                _import_pavix_json_with,
                _stream_pavix_json_with,
            )

            return FormatReading(
                functions={
                    "import": _import_pavix_json_with,
                    "stream": _stream_pavix_json_with,
                    "async": _import_pavix_json_async_with,
                },
                defaults={
                    "import": {
                        "progress": True,
                    },
                    "stream": {},
                    "async": {},
                },
            )
        case "xliff":
            from pavix._formats.xliff.importing import (
                _import_xliff_async_with,
                _import_xliff_with,
                _stream_xliff_with,
            )

            return FormatReading(
                functions={
                    "import": _import_xliff_with,
                    "stream": _stream_xliff_with,
                    "async": _import_xliff_async_with,
                },
                defaults={
                    "import": {
                        "progress": True,
                    },
                    "stream": {},
                    "async": {},
                },
            )
        case "tmx":
            from pavix._formats.tmx.importing import (
                _import_tmx_async_with,
                _import_tmx_with,
                _stream_tmx_with,
            )
            from pavix._formats.tmx.modes import TmxParseMode

            return FormatReading(
                functions={
                    "import": _import_tmx_with,
                    "stream": _stream_tmx_with,
                    "async": _import_tmx_async_with,
                },
                defaults={
                    "import": {
                        "source_language": None,
                        "target_language": None,
                        "domain": None,
                        "mode": TmxParseMode.FULL,
                        "progress": True,
                    },
                    "stream": {
                        "source_language": None,
                        "target_language": None,
                        "domain": None,
                        "mode": TmxParseMode.FULL,
                    },
                    "async": {
                        "source_language": None,
                        "target_language": None,
                        "domain": None,
                        "mode": TmxParseMode.FULL,
                    },
                },
            )
        case "po":
            from pavix._formats.po.importing import (
                _import_po_async_with,
                _import_po_with,
                _stream_po_with,
            )
            from pavix._reading.modes import PoImportMode

            return FormatReading(
                functions={
                    "import": _import_po_with,
                    "stream": _stream_po_with,
                    "async": _import_po_async_with,
                },
                defaults={
                    "import": {
                        "source_locale": "",
                        "target_locale": None,
                        "mode": PoImportMode.AUTO,
                        "progress": True,
                    },
                    "stream": {
                        "source_locale": "",
                        "target_locale": None,
                        "mode": PoImportMode.AUTO,
                    },
                    "async": {
                        "source_locale": "",
                        "target_locale": None,
                        "mode": PoImportMode.AUTO,
                    },
                },
            )
        case "csv":
            from pavix._formats._shared.tabular import import_options
            from pavix._formats.csv.importing import (
                _import_csv_async_with,
                _import_csv_with,
                _stream_csv_with,
            )

            options = import_options(
                header_mode="auto",
                include_header_as_data=False,
                source_column="auto",
                target_column="auto",
                target_columns=None,
                id_column="auto",
                status_column="auto",
                comment_column="auto",
                sheet_name="",
                sheet_index=0,
                preserve_extra_columns=True,
                strict_language_headers=True,
            )
            return FormatReading(
                functions={
                    "import": _import_csv_with,
                    "stream": _stream_csv_with,
                    "async": _import_csv_async_with,
                },
                defaults={
                    "import": {
                        "source_locale": "",
                        "target_locale": None,
                        "progress": True,
                        "options": options,
                    },
                    "stream": {
                        "source_locale": "",
                        "target_locale": None,
                        "options": options,
                    },
                    "async": {
                        "source_locale": "",
                        "target_locale": None,
                        "options": options,
                    },
                },
            )
        case "xlsx":
            from pavix._formats._shared.tabular import import_options
            from pavix._formats.xlsx.importing import (
                _import_xlsx_async_with,
                _import_xlsx_with,
                _stream_xlsx_with,
            )

            options = import_options(
                header_mode="auto",
                include_header_as_data=False,
                source_column="auto",
                target_column="auto",
                target_columns=None,
                id_column="auto",
                status_column="auto",
                comment_column="auto",
                sheet_name="",
                sheet_index=0,
                preserve_extra_columns=True,
                strict_language_headers=True,
            )
            return FormatReading(
                functions={
                    "import": _import_xlsx_with,
                    "stream": _stream_xlsx_with,
                    "async": _import_xlsx_async_with,
                },
                defaults={
                    "import": {
                        "source_locale": "",
                        "target_locale": None,
                        "progress": True,
                        "options": options,
                    },
                    "stream": {
                        "source_locale": "",
                        "target_locale": None,
                        "options": options,
                    },
                    "async": {
                        "source_locale": "",
                        "target_locale": None,
                        "options": options,
                    },
                },
            )
        case "html":
            from pavix._formats.html.importing import (
                _import_html_async_with,
                _import_html_with,
                _stream_html_with,
            )

            return FormatReading(
                functions={
                    "import": _import_html_with,
                    "stream": _stream_html_with,
                    "async": _import_html_async_with,
                },
                defaults={
                    "import": {
                        "source_locale": "",
                        "target_locale": None,
                        "progress": True,
                    },
                    "stream": {
                        "source_locale": "",
                        "target_locale": None,
                    },
                    "async": {
                        "source_locale": "",
                        "target_locale": None,
                    },
                },
            )
        case "idml":
            from pavix._formats.idml.importing import (
                _import_idml_async_with,
                _import_idml_with,
                _stream_idml_with,
            )

            return FormatReading(
                functions={
                    "import": _import_idml_with,
                    "stream": _stream_idml_with,
                    "async": _import_idml_async_with,
                },
                defaults={
                    "import": {
                        "source_locale": "",
                        "target_locale": None,
                        "progress": True,
                    },
                    "stream": {
                        "source_locale": "",
                        "target_locale": None,
                    },
                    "async": {
                        "source_locale": "",
                        "target_locale": None,
                    },
                },
            )
        case "json_i18n":
            from pavix._formats.json_i18n.importing import (
                _import_json_i18n_async_with,
                _import_json_i18n_with,
                _stream_json_i18n_with,
            )

            return FormatReading(
                functions={
                    "import": _import_json_i18n_with,
                    "stream": _stream_json_i18n_with,
                    "async": _import_json_i18n_async_with,
                },
                defaults={
                    "import": {
                        "source_locale": "",
                        "target_locale": None,
                        "target_filepath": None,
                        "target_filepaths": None,
                        "progress": True,
                    },
                    "stream": {
                        "source_locale": "",
                        "target_locale": None,
                        "target_filepath": None,
                        "target_filepaths": None,
                    },
                    "async": {
                        "source_locale": "",
                        "target_locale": None,
                        "target_filepath": None,
                        "target_filepaths": None,
                    },
                },
            )
        case "docx":
            from pavix._formats.docx.importing import (
                _import_docx_async_with,
                _import_docx_with,
                _stream_docx_with,
            )

            return FormatReading(
                functions={
                    "import": _import_docx_with,
                    "stream": _stream_docx_with,
                    "async": _import_docx_async_with,
                },
                defaults={
                    "import": {
                        "source_locale": "",
                        "target_locale": None,
                        "options": None,
                        "progress": True,
                    },
                    "stream": {
                        "source_locale": "",
                        "target_locale": None,
                        "options": None,
                        "progress": False,
                    },
                    "async": {
                        "source_locale": "",
                        "target_locale": None,
                        "options": None,
                    },
                },
            )
        case "pptx":
            from pavix._formats.pptx.importing import (
                _import_pptx_async_with,
                _import_pptx_with,
                _stream_pptx_with,
            )

            return FormatReading(
                functions={
                    "import": _import_pptx_with,
                    "stream": _stream_pptx_with,
                    "async": _import_pptx_async_with,
                },
                defaults={
                    "import": {
                        "source_locale": "",
                        "target_locale": None,
                        "options": None,
                        "progress": True,
                    },
                    "stream": {
                        "source_locale": "",
                        "target_locale": None,
                        "options": None,
                        "progress": False,
                    },
                    "async": {
                        "source_locale": "",
                        "target_locale": None,
                        "options": None,
                    },
                },
            )
    return None


# End of the functions made from the rows.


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
    from pavix.format_detection import detect_format  # lazy: loads the native detector

    try:
        detected = detect_format(filepath)
    except Exception as error:
        # The format's reading functions name the file in their own failures; detection's
        # are named here.
        name_input_failure(error, (filepath,))
        raise
    reading = _format_reading(getattr(detected, "name", ""))
    if reading is None:
        raise make_error(ErrorCode.no_import_detected_format, detected, filepath)
    arguments = {**reading.defaults[form], **(given or {}).get(detected.name.lower(), {})}
    return reading.functions[form](filepath=filepath, **arguments, projection=projection)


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
_checks = _operation_records.checkers("import_file", "stream_file", "import_file_async")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     ["file"],
#     {"import": "BaseStructure", "stream": "StreamingStructure", "async": "Any"},
# )
def import_file(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The file as a document, read by the import of its detected format (with its bar)."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_file(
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
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The file as a stream, read by the stream of its detected format."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.stream_file(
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
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> Any:
    """The asynchronous iterator of the detected format's asynchronous import; detection
    runs now, reading when the caller iterates."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_file_async(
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
