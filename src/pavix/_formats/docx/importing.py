"""DOCX documents into documents: ``import_docx``, ``stream_docx`` and ``import_docx_async``
read through the office facade, as its functions of the same names (``pavix.office``) do."""

from __future__ import annotations

import functools
from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix import _operation_records
from pavix._formats._shared import reading
from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
    ProjectionOptions,
)
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, StreamingStructure

TYPE_CHECKING = False
if TYPE_CHECKING:
    from pavix._formats._shared.office.options import OfficeImportOptions
    from pavix._formats._shared.office.signature_types import OfficeSource
    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = ["import_docx", "import_docx_async", "stream_docx"]


# The unchecked reading of each form, which the function of that form below calls by name
# and a detected DOCX file is read with (``pavix.importers._dispatch``): the one office
# reading body, bound to this format and form.
_import_docx_with = functools.partial(reading.read_office, "docx", "import")
_stream_docx_with = functools.partial(reading.read_office, "docx", "stream")
_import_docx_async_with = functools.partial(reading.read_office, "docx", "async")

# Each function checks its arguments once, by its row, and hands them by name to its form's
# reading with the projection options made into one record; the office facade checks none of
# them again.
_checks = _operation_records.checkers("import_docx", "stream_docx", "import_docx_async")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     ["docx"],
#     _operations.FORM_RETURNS,
# )
def import_docx(
    filepath: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: OfficeImportOptions | None = None,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The DOCX package as a document, read by the office import."""
    (
        filepath,
        source_locale,
        target_locale,
        options,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_docx(
        filepath,
        source_locale,
        target_locale,
        options,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_docx_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        options=options,
        progress=progress,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def stream_docx(
    filepath: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: OfficeImportOptions | None = None,
    progress: bool = False,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The DOCX package as a stream, read by the office import."""
    (
        filepath,
        source_locale,
        target_locale,
        options,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.stream_docx(
        filepath,
        source_locale,
        target_locale,
        options,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _stream_docx_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        options=options,
        progress=progress,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_docx_async(
    filepath: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: OfficeImportOptions | None = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The DOCX package's units for an event loop, read by the office import."""
    (
        filepath,
        source_locale,
        target_locale,
        options,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_docx_async(
        filepath,
        source_locale,
        target_locale,
        options,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_docx_async_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        options=options,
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
