"""CSV sheets into documents: ``import_csv``, ``stream_csv`` and ``import_csv_async``,
read through the format's reader (``pavix._formats.csv.reader.CsvExtractor``).

Each function checks its arguments and calls the unchecked function of its form by name,
which makes the tabular options and a reader that checks nothing again."""

from __future__ import annotations

from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix import _operations
from pavix._formats._shared import reading
from pavix._formats._shared.tabular import expect_import_choices, import_options
from pavix._reading.assembly import _build_csv_structure
from pavix._reading.options import _expect_locales, _expect_path, _expect_progress
from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
    ProjectionOptions,
    _projection_options,
)
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = ["import_csv", "import_csv_async", "stream_csv"]


def _reader_class() -> Any:
    from pavix._formats.csv.reader import CsvExtractor

    return CsvExtractor


READER = reading.Reader(_reader_class, "CSV", _build_csv_structure, "Parsing CSV", True)


def _sheet(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    header_mode: str,
    include_header_as_data: bool,
    source_column: str,
    target_column: str,
    target_columns: Mapping[str, str] | None,
    id_column: str,
    status_column: str,
    comment_column: str,
    preserve_extra_columns: bool,
    strict_language_headers: bool,
) -> Any:
    """The reader of the sheet, on arguments a public function has checked."""
    options = import_options(
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )
    return READER.open_checked_by_caller(filepath, source_locale, target_locale, options)


def _import_csv_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    progress: bool,
    header_mode: str,
    include_header_as_data: bool,
    source_column: str,
    target_column: str,
    target_columns: Mapping[str, str] | None,
    id_column: str,
    status_column: str,
    comment_column: str,
    preserve_extra_columns: bool,
    strict_language_headers: bool,
    projection: ProjectionOptions,
) -> BaseStructure:
    """``import_csv`` with every argument checked by the caller, the projection options as
    one record."""
    reader = _sheet(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )
    return reading.run(READER, "import", reader, progress, projection)


def _stream_csv_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    header_mode: str,
    include_header_as_data: bool,
    source_column: str,
    target_column: str,
    target_columns: Mapping[str, str] | None,
    id_column: str,
    status_column: str,
    comment_column: str,
    preserve_extra_columns: bool,
    strict_language_headers: bool,
    projection: ProjectionOptions,
) -> StreamingStructure:
    """``stream_csv`` with every argument checked by the caller."""
    reader = _sheet(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )
    return reading.run(READER, "stream", reader, False, projection)


def _import_csv_async_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    header_mode: str,
    include_header_as_data: bool,
    source_column: str,
    target_column: str,
    target_columns: Mapping[str, str] | None,
    id_column: str,
    status_column: str,
    comment_column: str,
    preserve_extra_columns: bool,
    strict_language_headers: bool,
    projection: ProjectionOptions,
) -> AsyncExtractionBridge[ExtractItem]:
    """``import_csv_async`` with every argument checked by the caller."""
    reader = _sheet(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )
    return reading.run(READER, "async", reader, False, projection)


# Each function checks its arguments (an import's progress switch, then the projection
# options, made into one record, then the tabular choices, the path and the locales) and calls
# the function of its form by name.
_CHECKS = [
    "expect_import_choices("
    + ", ".join(f"{name}={name}" for name, *_ in _operations.tabular_import())
    + ")",
    "_expect_path(filepath)",
    "_expect_locales(source_locale, target_locale)",
]


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     [row for row in _operations.READERS if row["name"] == "csv"],
#     _operations.FORM_RETURNS,
#     checks=_CHECKS,
# )
def import_csv(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    progress: bool = True,
    header_mode: str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The CSV sheet as a document; with ``progress`` under a bar "Parsing CSV"."""
    _expect_progress(progress)
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    expect_import_choices(
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )
    _expect_path(filepath)
    _expect_locales(source_locale, target_locale)
    return _import_csv_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        progress=progress,
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
        projection=projection,
    )


def stream_csv(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    header_mode: str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The CSV sheet as a stream; its header and first row are read now."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    expect_import_choices(
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )
    _expect_path(filepath)
    _expect_locales(source_locale, target_locale)
    return _stream_csv_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
        projection=projection,
    )


def import_csv_async(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    header_mode: str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The CSV sheet's units for an event loop, read on the bridge's worker as iterated."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    expect_import_choices(
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
    )
    _expect_path(filepath)
    _expect_locales(source_locale, target_locale)
    return _import_csv_async_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        header_mode=header_mode,
        include_header_as_data=include_header_as_data,
        source_column=source_column,
        target_column=target_column,
        target_columns=target_columns,
        id_column=id_column,
        status_column=status_column,
        comment_column=comment_column,
        preserve_extra_columns=preserve_extra_columns,
        strict_language_headers=strict_language_headers,
        projection=projection,
    )


# End of the functions made from the rows.
