"""XLSX workbooks into documents: ``import_xlsx``, ``stream_xlsx`` and ``import_xlsx_async``,
read through the format's reader (``pavix._formats.xlsx.reader.XlsxExtractor``).

Each function checks its arguments and calls the unchecked function of its form by name,
which makes a reader that checks nothing again."""

from __future__ import annotations

from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix import _operation_records
from pavix._formats._shared import reading
from pavix._formats._shared.tabular import HeaderMode, TabularImportOptions, import_options
from pavix._formats._shared.targets import _build_xlsx_structure_for_target, split_sheet
from pavix._reading.assembly import _build_xlsx_structure
from pavix._reading.input_failures import names_input
from pavix._reading.projection import ExtractItem, PlaceholderSyntaxes, ProjectionOptions
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, StreamingStructure

TYPE_CHECKING = False
if TYPE_CHECKING:
    import os
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = ["import_xlsx", "import_xlsx_async", "import_xlsx_targets", "stream_xlsx"]


def _reader_class() -> Any:
    # Lazy: the reader and its native rows load with the first file read.
    from pavix._formats.xlsx.reader import XlsxExtractor

    return XlsxExtractor


READER = reading.Reader(
    _reader_class,
    "XLSX",
    _build_xlsx_structure,
    "Parsing XLSX",
    True,
)


@names_input("filepath")
def _import_xlsx_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    progress: bool,
    options: TabularImportOptions,
    projection: ProjectionOptions,
) -> BaseStructure:
    """``import_xlsx`` with every argument checked by the caller, the tabular and the
    projection options each as one record."""
    reader = READER.open_checked_by_caller(filepath, source_locale, target_locale, options)
    return reading.run(READER, "import", reader, progress, projection)


@names_input("filepath")
def _stream_xlsx_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    options: TabularImportOptions,
    projection: ProjectionOptions,
) -> StreamingStructure:
    """``stream_xlsx`` with every argument checked by the caller."""
    reader = READER.open_checked_by_caller(filepath, source_locale, target_locale, options)
    return reading.run(READER, "stream", reader, False, projection)


@names_input("filepath")
def _import_xlsx_async_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    options: TabularImportOptions,
    projection: ProjectionOptions,
) -> AsyncExtractionBridge[ExtractItem]:
    """``import_xlsx_async`` with every argument checked by the caller."""
    reader = READER.open_checked_by_caller(filepath, source_locale, target_locale, options)
    return reading.run(READER, "async", reader, False, projection)


@names_input("filepath")
def _import_xlsx_targets_with(
    filepath: str,
    source_locale: str,
    progress: bool,
    options: TabularImportOptions,
    projection: ProjectionOptions,
) -> dict[str, BaseStructure]:
    """``import_xlsx_targets`` with every argument checked by the caller, the tabular and the
    projection options each as one record."""
    reader = READER.open_checked_by_caller(filepath, source_locale, None, options)
    return split_sheet(reader, READER.desc, progress, _build_xlsx_structure_for_target, projection)


# Each function checks its arguments once, by its row, and calls the function of its form by
# name with the tabular choices made into one record (which reads their values, so a bad
# column or header choice fails before the workbook is opened) and the projection options into
# another. Every public path of each is a name of it, so each takes a path object and an
# enumeration's value as they do.
_checks = _operation_records.checkers(
    "import_xlsx", "stream_xlsx", "import_xlsx_async", "import_xlsx_targets"
)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# [
#     *made.checked_reader_functions(
#         ["xlsx"],
#         _operations.FORM_RETURNS,
#     ),
#     *made.checked_target_functions(["import_xlsx_targets"]),
# ]
def import_xlsx(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    progress: bool = True,
    header_mode: HeaderMode | str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The XLSX worksheet as a document; with ``progress`` under a bar "Parsing XLSX"."""
    (
        filepath,
        source_locale,
        target_locale,
        progress,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_xlsx(
        filepath,
        source_locale,
        target_locale,
        progress,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_xlsx_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        progress=progress,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name=sheet_name,
            sheet_index=sheet_index,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def stream_xlsx(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    header_mode: HeaderMode | str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The XLSX worksheet as a stream; its header and first row are read now."""
    (
        filepath,
        source_locale,
        target_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.stream_xlsx(
        filepath,
        source_locale,
        target_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _stream_xlsx_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name=sheet_name,
            sheet_index=sheet_index,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_xlsx_async(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    header_mode: HeaderMode | str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The XLSX worksheet's units for an event loop, read on the bridge's worker."""
    (
        filepath,
        source_locale,
        target_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_xlsx_async(
        filepath,
        source_locale,
        target_locale,
        header_mode,
        include_header_as_data,
        source_column,
        target_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_xlsx_async_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column=target_column,
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name=sheet_name,
            sheet_index=sheet_index,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_xlsx_targets(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    *,
    progress: bool = True,
    header_mode: HeaderMode | str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> dict[str, BaseStructure]:
    """One single-target document per target column of the XLSX worksheet, by locale."""
    (
        filepath,
        source_locale,
        progress,
        header_mode,
        include_header_as_data,
        source_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_xlsx_targets(
        filepath,
        source_locale,
        progress,
        header_mode,
        include_header_as_data,
        source_column,
        target_columns,
        id_column,
        status_column,
        comment_column,
        sheet_name,
        sheet_index,
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_xlsx_targets_with(
        filepath=filepath,
        source_locale=source_locale,
        progress=progress,
        options=import_options(
            header_mode=header_mode,
            include_header_as_data=include_header_as_data,
            source_column=source_column,
            target_column="auto",
            target_columns=target_columns,
            id_column=id_column,
            status_column=status_column,
            comment_column=comment_column,
            sheet_name=sheet_name,
            sheet_index=sheet_index,
            preserve_extra_columns=preserve_extra_columns,
            strict_language_headers=strict_language_headers,
        ),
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
