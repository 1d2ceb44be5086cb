"""The asynchronous twin of ``pavix.stream`` for callers that run an event loop.

Each format function returns at once the import pipeline's asynchronous iterator over the
file's (unit id, ``Data``) pairs, read on a worker thread while the caller iterates.
``tmx_batches`` hands out the units of a TMX file in lists, ``to_dict`` flat rows and the
awaitable ``write_jsonl`` writes a JSONL unit stream. The module uses nothing of
``pavix.stream`` when it is loaded, since that module loads this one.
"""

import os
from collections.abc import Mapping
from typing import Any, BinaryIO

from pavix import _api
from pavix._api import (
    ANY,
    PATH,
    positional,
)
from pavix._coroutines.coroutine_function import coroutine_function
from pavix._formats.po.reader import PoImportMode
from pavix._formats.tmx.models import TmxParseMode
from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.file_rows import row_bridge
from pavix._reading.projection import ExtractItem as ExtractItem
from pavix._reading.projection import PlaceholderSyntaxes, ProjectionOptions
from pavix._reading.projection import TmxBatch as TmxBatch
from pavix.data.structure import Data as Data
from pavix.types import DEFAULT_DICT_FIELDS as DEFAULT_DICT_FIELDS
from pavix.types import DictField as DictField
from pavix.types import StringMode as StringMode
from pavix.types import TagSyntax as TagSyntax
from pavix.types import TranslationRow as TranslationRow
from pavix.types import UnsupportedTagPolicy as UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    # Named in the signatures only: its module loads the Office readers.
    from pavix.office.options import OfficeImportOptions

__all__ = [
    "csv",
    "docx",
    "file",
    "html",
    "idml",
    "json_i18n",
    "pavix",
    "pavix_json",
    "po",
    "pptx",
    "tmx",
    "tmx_batches",
    "to_dict",
    "write_jsonl",
    "xliff",
    "xlsx",
]


_TAIL = _api.projection_tail()


async def _write_jsonl(
    filepath,
    output,
    context,
    *,
    include_tags,
    tag_syntax,
    unsupported_tags,
    runtime_placeholders,
    inline_placeholders,
    placeholder_syntaxes,
):
    """Writes the units of ``filepath`` as JSONL to ``output``; resolves to the path."""
    # Loaded when awaited: importing this module loads neither the writer nor the pipeline.
    from pavix._formats.jsonl.writer import _write_checked_by_caller

    projection = ProjectionOptions(
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )
    return await _write_checked_by_caller(filepath, output, context, projection)


def _rows(filepath, source_language, target_language, domain, options):
    """An asynchronous iterator of the flat rows of ``pavix.stream.to_dict``, produced on a
    worker thread; ``fields`` is copied at the call."""
    return row_bridge(filepath, source_language, target_language, domain, options)


# The public functions: (name, module and name of the target, parameters[, awaitable]).
_ROWS = [
    _api.reading_row("async", "pavix"),
    _api.reading_row("async", "pavix_json"),
    _api.reading_row("async", "file"),
    _api.reading_row("async", "tmx"),
    _api.operation_row("tmx_batches", "import_tmx_batches_async"),
    _api.reading_row("async", "xliff"),
    _api.reading_row("async", "csv"),
    _api.reading_row("async", "xlsx"),
    _api.reading_row("async", "html"),
    _api.reading_row("async", "json_i18n"),
    _api.reading_row("async", "idml"),
    _api.reading_row("async", "po"),
    _api.reading_row("async", "docx"),
    _api.reading_row("async", "pptx"),
    (
        "write_jsonl",
        __name__,
        "_write_jsonl",
        (
            positional("filepath", PATH),
            positional("output", PATH),
            positional("context", ANY, None),
            *_TAIL,
        ),
        True,
    ),
    ("to_dict", __name__, "_rows", _api.row_keywords()),
]
# Each function checks its arguments through ``_checks`` by its row, then calls the function
# doing the work by name.
_checks = _api.checkers(_ROWS)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_functions(__name__, _ROWS, inner=made.unchecked_functions(_ROWS))
def pavix(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """Does what ``pavix.importers.import_pavix_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.pavix(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._formats.pavix.importing import _import_pavix_async_with

    return _import_pavix_async_with(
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


def pavix_json(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """Does what ``pavix.importers.import_pavix_json_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.pavix_json(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._formats.pavix.importing import _import_pavix_json_async_with

    return _import_pavix_json_async_with(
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


def file(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> Any:
    """Does what ``pavix.importers.import_file_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.file(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix.importers._dispatch import _import_file_async_with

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


def tmx(
    filepath: str | os.PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode | str = TmxParseMode.FULL,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """Does what ``pavix.importers.import_tmx_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        filepath,
        source_language,
        target_language,
        domain,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.tmx(
        filepath,
        source_language,
        target_language,
        domain,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._formats.tmx.importing import _import_tmx_async_with

    return _import_tmx_async_with(
        filepath=filepath,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        mode=mode,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def tmx_batches(
    filepath: str | os.PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    *,
    batch_size: int = 1000,
    mode: TmxParseMode | str = TmxParseMode.FULL,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[TmxBatch]:
    """Does what ``pavix.importers.import_tmx_batches_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        filepath,
        source_language,
        target_language,
        domain,
        batch_size,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.tmx_batches(
        filepath,
        source_language,
        target_language,
        domain,
        batch_size,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._formats.tmx.importing import _import_tmx_batches_async_with

    return _import_tmx_batches_async_with(
        filepath=filepath,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        batch_size=batch_size,
        mode=mode,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def xliff(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """Does what ``pavix.importers.import_xliff_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.xliff(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._formats.xliff.importing import _import_xliff_async_with

    return _import_xliff_async_with(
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


def csv(
    filepath: str | os.PathLike[str],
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
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """Does what ``pavix.importers.import_csv_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.csv(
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
        preserve_extra_columns,
        strict_language_headers,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._formats._shared.tabular import import_options
    from pavix._formats.csv.importing import _import_csv_async_with

    return _import_csv_async_with(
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
            sheet_name="",
            sheet_index=0,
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


def xlsx(
    filepath: str | os.PathLike[str],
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
    """Does what ``pavix.importers.import_xlsx_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    ) = _checks.xlsx(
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
    from pavix._formats._shared.tabular import import_options
    from pavix._formats.xlsx.importing import _import_xlsx_async_with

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


def html(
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
    """Does what ``pavix.importers.import_html_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    ) = _checks.html(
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
    from pavix._formats.html.importing import _import_html_async_with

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


def json_i18n(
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
    """Does what ``pavix.importers.import_json_i18n_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    ) = _checks.json_i18n(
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
    from pavix._formats.json_i18n.importing import _import_json_i18n_async_with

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


def idml(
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
    """Does what ``pavix.importers.import_idml_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    ) = _checks.idml(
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
    from pavix._formats.idml.importing import _import_idml_async_with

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


def po(
    filepath: str | os.PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    mode: PoImportMode | str = PoImportMode.AUTO,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """Does what ``pavix.importers.import_po_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        filepath,
        source_locale,
        target_locale,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.po(
        filepath,
        source_locale,
        target_locale,
        mode,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._formats.po.importing import _import_po_async_with

    return _import_po_async_with(
        filepath=filepath,
        source_locale=source_locale,
        target_locale=target_locale,
        mode=mode,
        projection=ProjectionOptions(
            include_tags=include_tags,
            tag_syntax=tag_syntax,
            unsupported_tags=unsupported_tags,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


def docx(
    filepath: str | os.PathLike[str] | bytes | BinaryIO,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: "OfficeImportOptions | None" = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """Does what ``pavix.importers.import_docx_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    ) = _checks.docx(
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
    from pavix._formats.docx.importing import _import_docx_async_with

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


def pptx(
    filepath: str | os.PathLike[str] | bytes | BinaryIO,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: "OfficeImportOptions | None" = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """Does what ``pavix.importers.import_pptx_async`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    ) = _checks.pptx(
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
    from pavix._formats.pptx.importing import _import_pptx_async_with

    return _import_pptx_async_with(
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


@coroutine_function
def write_jsonl(
    filepath: str | os.PathLike[str],
    output: str | os.PathLike[str],
    context=None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes=None,
):
    """Writes the units of ``filepath`` as JSONL to ``output``; resolves to the path."""
    (
        filepath,
        output,
        context,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.write_jsonl(
        filepath,
        output,
        context,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _write_jsonl(
        filepath=filepath,
        output=output,
        context=context,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )


def to_dict(
    filepath: str | os.PathLike[str],
    source_language: str = "",
    target_language: str = "",
    domain: str = "",
    *,
    fields=DEFAULT_DICT_FIELDS,
    strings: str = StringMode.SANITIZED,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes=None,
):
    "An asynchronous iterator of the flat rows of ``pavix.stream.to_dict``, produced on a\nworker thread; ``fields`` is copied at the call."
    (
        filepath,
        source_language,
        target_language,
        domain,
        fields,
        strings,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.to_dict(
        filepath,
        source_language,
        target_language,
        domain,
        fields,
        strings,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._reading.file_rows import RowOptions

    return _rows(
        filepath=filepath,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        options=RowOptions(
            fields=fields,
            strings=strings,
            runtime_placeholders=runtime_placeholders,
            inline_placeholders=inline_placeholders,
            placeholder_syntaxes=placeholder_syntaxes,
        ),
    )


# End of the functions made from the rows.
