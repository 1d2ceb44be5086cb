"""IDML packages into documents: ``import_idml``, ``stream_idml`` and ``import_idml_async``,
read through the format's reader (``pavix._formats.idml.reader.IdmlExtractor``)."""

from __future__ import annotations

from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix import _operation_records
from pavix._formats._shared import reading
from pavix._reading.assembly import _build_idml_structure
from pavix._reading.input_failures import names_input
from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
    ProjectionOptions,
)
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, StreamingStructure

TYPE_CHECKING = False
if TYPE_CHECKING:
    import os
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = ["import_idml", "import_idml_async", "stream_idml"]


def _reader_class() -> Any:
    # Lazy: the reader and its native rows load with the first file read.
    from pavix._formats.idml.reader import IdmlExtractor

    return IdmlExtractor


READER = reading.Reader(
    _reader_class,
    "IDML",
    _build_idml_structure,
    "Parsing IDML",
    False,
)


# The checks the package reader, made unchecked, leaves to the reading functions.
@names_input("filepath")
def _import_idml_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    progress: bool,
    projection: ProjectionOptions,
) -> BaseStructure:
    """``import_idml`` with its arguments checked, the projection options as one record."""
    arguments = (filepath, source_locale, target_locale)
    return reading.read_checked_by_caller(READER, "import", arguments, progress, projection)


@names_input("filepath")
def _stream_idml_with(
    filepath: str, source_locale: str, target_locale: str | None, projection: ProjectionOptions
) -> StreamingStructure:
    """``stream_idml`` with its arguments checked, the projection options as one record."""
    arguments = (filepath, source_locale, target_locale)
    return reading.read_checked_by_caller(READER, "stream", arguments, False, projection)


@names_input("filepath")
def _import_idml_async_with(
    filepath: str, source_locale: str, target_locale: str | None, projection: ProjectionOptions
) -> AsyncExtractionBridge[ExtractItem]:
    """``import_idml_async`` with its arguments checked, the projection options as one
    record."""
    arguments = (filepath, source_locale, target_locale)
    return reading.read_checked_by_caller(READER, "async", arguments, False, projection)


# Each function checks its arguments once, by its row, and calls the function of its form by
# name with the projection options made into one record.
_checks = _operation_records.checkers("import_idml", "stream_idml", "import_idml_async")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     ["idml"],
#     _operations.FORM_RETURNS,
# )
def import_idml(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The IDML package as a document; with ``progress`` under a bar "Parsing IDML"."""
    (
        filepath,
        source_locale,
        target_locale,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_idml(
        filepath,
        source_locale,
        target_locale,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_idml_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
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


def stream_idml(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The IDML package as a stream; its first story text is read now."""
    (
        filepath,
        source_locale,
        target_locale,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.stream_idml(
        filepath,
        source_locale,
        target_locale,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _stream_idml_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_idml_async(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The IDML package's units for an event loop, read on the bridge's worker."""
    (
        filepath,
        source_locale,
        target_locale,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_idml_async(
        filepath,
        source_locale,
        target_locale,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_idml_async_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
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
