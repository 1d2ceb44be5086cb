"""Key/value JSON localisation files into documents: ``import_json_i18n``,
``stream_json_i18n`` and ``import_json_i18n_async``, read through the format's reader
(``JsonI18nExtractor``)."""

from __future__ import annotations

from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix import _operation_records
from pavix._formats._shared import reading
from pavix._formats.json_i18n.reader import JsonI18nExtractor
from pavix._reading.assembly import _build_json_i18n_structure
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

    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = ["import_json_i18n", "import_json_i18n_async", "stream_json_i18n"]


@names_input("filepath", "target_filepath", "target_filepaths")
def _import_json_i18n_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    target_filepath: str | None,
    target_filepaths: Mapping[str, str] | None,
    progress: bool,
    projection: ProjectionOptions,
) -> BaseStructure:
    """The JSON i18n file (and its target files) as a document, its units built natively
    in batches; with ``progress`` under a bar "Parsing JSON"."""
    reader = JsonI18nExtractor._checked_by_caller(
        filepath, source_locale, target_locale, target_filepath, target_filepaths
    )
    return reading._eager_native(
        reader, "Parsing JSON", progress, _build_json_i18n_structure, projection
    )


@names_input("filepath", "target_filepath", "target_filepaths")
def _stream_json_i18n_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    target_filepath: str | None,
    target_filepaths: Mapping[str, str] | None,
    projection: ProjectionOptions,
) -> StreamingStructure:
    """The JSON i18n file as a stream; its first key is read now."""
    reader = JsonI18nExtractor._checked_by_caller(
        filepath, source_locale, target_locale, target_filepath, target_filepaths
    )
    return reading._stream(reader, _build_json_i18n_structure, projection)


@names_input("filepath", "target_filepath", "target_filepaths")
def _import_json_i18n_async_with(
    filepath: str,
    source_locale: str,
    target_locale: str | None,
    target_filepath: str | None,
    target_filepaths: Mapping[str, str] | None,
    projection: ProjectionOptions,
) -> AsyncExtractionBridge[ExtractItem]:
    """The JSON i18n file's units for an event loop, read on the bridge's worker."""
    reader = JsonI18nExtractor._checked_by_caller(
        filepath, source_locale, target_locale, target_filepath, target_filepaths
    )
    return reader._extract_async_with(projection)


# Each function checks its arguments once, by its row (the target files' mapping handed on
# as a new one of their paths' texts), and calls the function of its form by name with the
# projection options made into one record.
_checks = _operation_records.checkers(
    "import_json_i18n", "stream_json_i18n", "import_json_i18n_async"
)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     ["json_i18n"],
#     _operations.FORM_RETURNS,
# )
def import_json_i18n(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | os.PathLike[str] | None = None,
    target_filepaths: Mapping[str, str | os.PathLike[str]] | None = None,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The JSON i18n file (and its target files) as a document; bar "Parsing JSON"."""
    (
        filepath,
        source_locale,
        target_locale,
        target_filepath,
        target_filepaths,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_json_i18n(
        filepath,
        source_locale,
        target_locale,
        target_filepath,
        target_filepaths,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_json_i18n_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        target_filepath=target_filepath,
        target_filepaths=target_filepaths,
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


def stream_json_i18n(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | os.PathLike[str] | None = None,
    target_filepaths: Mapping[str, str | os.PathLike[str]] | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The JSON i18n file as a stream; its first key is read now."""
    (
        filepath,
        source_locale,
        target_locale,
        target_filepath,
        target_filepaths,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.stream_json_i18n(
        filepath,
        source_locale,
        target_locale,
        target_filepath,
        target_filepaths,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _stream_json_i18n_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        target_filepath=target_filepath,
        target_filepaths=target_filepaths,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def import_json_i18n_async(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | os.PathLike[str] | None = None,
    target_filepaths: Mapping[str, str | os.PathLike[str]] | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The JSON i18n file's units for an event loop, read on the bridge's worker."""
    (
        filepath,
        source_locale,
        target_locale,
        target_filepath,
        target_filepaths,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_json_i18n_async(
        filepath,
        source_locale,
        target_locale,
        target_filepath,
        target_filepaths,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_json_i18n_async_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        target_filepath=target_filepath,
        target_filepaths=target_filepaths,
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
