"""HTML pages into documents: ``import_html``, ``stream_html`` and ``import_html_async``,
read through the format's reader (``pavix._formats.html.reader.HtmlExtractor``)."""

from __future__ import annotations

import os
from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix import _operation_records
from pavix._formats._shared import reading
from pavix._reading.assembly import _build_html_structure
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

__all__ = ["import_html", "import_html_async", "stream_html"]


def _reader_class() -> Any:
    # Lazy: the reader and its native rows load with the first file read.
    from pavix._formats.html.reader import HtmlExtractor

    return HtmlExtractor


READER = reading.Reader(
    _reader_class,
    "HTML",
    _build_html_structure,
    "Parsing HTML",
    True,
)


def _page(source: Any) -> Any:
    """A page's path object as its text; a path's text or a stream as it is."""
    return os.fspath(source) if isinstance(source, os.PathLike) else source


@names_input("filepath")
def _import_html_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    progress: bool,
    projection: ProjectionOptions,
) -> BaseStructure:
    """``import_html`` with its arguments checked, the projection options as one record."""
    arguments = (_page(filepath), source_locale, target_locale)
    return reading.read_checked_by_caller(READER, "import", arguments, progress, projection)


@names_input("filepath")
def _stream_html_with(
    filepath: str, source_locale: str, target_locale: str | None, projection: ProjectionOptions
) -> StreamingStructure:
    """``stream_html`` with its arguments checked, the projection options as one record."""
    arguments = (_page(filepath), source_locale, target_locale)
    return reading.read_checked_by_caller(READER, "stream", arguments, False, projection)


@names_input("filepath")
def _import_html_async_with(
    filepath: str, source_locale: str, target_locale: str | None, projection: ProjectionOptions
) -> AsyncExtractionBridge[ExtractItem]:
    """``import_html_async`` with its arguments checked, the projection options as one
    record."""
    arguments = (_page(filepath), source_locale, target_locale)
    return reading.read_checked_by_caller(READER, "async", arguments, False, projection)


# Each function checks its arguments once, by its row, and calls the function of its form by
# name with the projection options made into one record.
_checks = _operation_records.checkers("import_html", "stream_html", "import_html_async")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     ["html"],
#     _operations.FORM_RETURNS,
# )
def import_html(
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
    """The HTML page as a document; with ``progress`` under a bar "Parsing HTML"."""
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
    ) = _checks.import_html(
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
    return _import_html_with(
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


def stream_html(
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
    """The HTML page as a stream; its first block is read now."""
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
    ) = _checks.stream_html(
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
    return _stream_html_with(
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


def import_html_async(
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
    """The HTML page's units for an event loop, read on the bridge's worker as iterated."""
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
    ) = _checks.import_html_async(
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
    return _import_html_async_with(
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
