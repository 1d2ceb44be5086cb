"""Importing a file of any supported format from its path alone: the format is detected,
then the import, stream or asynchronous import of that format is called."""

from __future__ import annotations

from dataclasses import dataclass

from pavix import _api, _operations
from pavix._reading.input_failures import names_input
from pavix._reading.projection import PlaceholderSyntaxes, ProjectionOptions
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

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
    projection record, at the defaults of the format's row."""

    functions: Mapping[str, Callable[..., Any]]
    defaults: Mapping[str, Mapping[str, Any]]


def _format_reading(format_name: str) -> FormatReading | None:
    """The reading record of the format detected as ``format_name`` (the name of its row of
    ``pavix._operations.READERS`` in capitals), its functions imported now from the format's
    own module, so a detected read loads that format only; None for a format no reader takes
    in every form."""
    # The defaults' module holds the readers' shared machinery: loaded by the first read.
    from pavix._formats._shared.reading import reading_defaults

    name = format_name.lower()
    # The lookup holds the formats read in every form: the file row is this module's own, and
    # a row of fewer forms is read by its format alone.
    home = _reading_module(name)
    if home is None:
        return None
    return FormatReading(
        functions={
            form: getattr(home, f"_{_operations.form_name(name, form)}_with")
            for form in _operations.FORMS
        },
        defaults={form: reading_defaults(name, form) for form in _operations.FORMS},
    )


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.reading_modules()
def _reading_module(name: str) -> Any:
    """The module of the reading forms of the format ``name``, or None."""
    match name:
        case "pavix" | "pavix_json":
            from pavix._formats.pavix import importing

            return importing
        case "xliff":
            from pavix._formats.xliff import importing

            return importing
        case "tmx":
            from pavix._formats.tmx import importing

            return importing
        case "po":
            from pavix._formats.po import importing

            return importing
        case "csv":
            from pavix._formats.csv import importing

            return importing
        case "xlsx":
            from pavix._formats.xlsx import importing

            return importing
        case "html":
            from pavix._formats.html import importing

            return importing
        case "idml":
            from pavix._formats.idml import importing

            return importing
        case "json_i18n":
            from pavix._formats.json_i18n import importing

            return importing
        case "docx":
            from pavix._formats.docx import importing

            return importing
        case "pptx":
            from pavix._formats.pptx import importing

            return importing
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

    detected = detect_format(filepath)
    reading = _format_reading(getattr(detected, "name", ""))
    if reading is None:
        raise make_error(ErrorCode.no_import_detected_format, detected, filepath)
    arguments = {**reading.defaults[form], **(given or {}).get(detected.name.lower(), {})}
    return reading.functions[form](filepath=filepath, **arguments, projection=projection)


@names_input("filepath")
def _import_file_with(filepath: str, projection: ProjectionOptions) -> BaseStructure:
    """``import_file`` with every argument checked by the caller, the projection options as
    one record."""
    return read_detected("import", filepath, projection)


@names_input("filepath")
def _stream_file_with(filepath: str, projection: ProjectionOptions) -> StreamingStructure:
    """``stream_file`` with every argument checked by the caller."""
    return read_detected("stream", filepath, projection)


@names_input("filepath")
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
