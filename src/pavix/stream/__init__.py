"""Opening a file as a streaming document: metadata at once, units as they are iterated.

One function per input format opens the file as the stream function of the same format in
``pavix.importers`` does: it checks each argument once, then calls by name the format's
streaming function, which checks nothing again (its module is loaded on the first call).
``to_dict`` reads a file into a lazy iterator of flat rows and ``write_jsonl`` writes its
units as a JSONL unit stream.
"""

from __future__ import annotations

import os

from pavix import _api
from pavix._api import (
    ANY,
    PATH,
    positional,
)
from pavix._formats.tmx.modes import TmxParseMode
from pavix._reading.file_rows import rows
from pavix._reading.modes import PoImportMode
from pavix._reading.projection import ProjectionOptions
from pavix._reporting.table import missing_attribute
from pavix.data.interchange_types import DEFAULT_DICT_FIELDS as DEFAULT_DICT_FIELDS
from pavix.data.interchange_types import DictField as DictField
from pavix.data.interchange_types import StringMode as StringMode
from pavix.data.interchange_types import TranslationRow as TranslationRow
from pavix.data.structure import StreamingStructure
from pavix.placeholders import PlaceholderSyntax
from pavix.types.content import TagSyntax as TagSyntax
from pavix.types.content import UnsupportedTagPolicy as UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Mapping, Sequence
    from typing import BinaryIO

    # Named in the signatures only: their modules load the readers.
    from pavix.office.options import OfficeImportOptions
    from pavix.parsers.tmx.parallel import TmxParallelOptions


def __getattr__(name):
    # Loaded when first asked for: the twin needs the event loop, the JSONL context the writer.
    # (The twin by its whole name: ``from pavix.stream import ...`` would ask this again.)
    if name == "async_":
        import pavix.stream.async_ as value
    elif name == "PavixJsonContext":
        from pavix._formats.jsonl.writer import PavixJsonContext as value
    else:
        raise missing_attribute(__name__, name)
    globals()[name] = value  # kept, so the lookup happens once
    return value


__getattr__.lazy_names = frozenset({"async_", "PavixJsonContext"})

__all__ = [
    "PavixJsonContext",
    "async_",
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
    "tmx_parallel",
    "to_dict",
    "write_jsonl",
    "xliff",
    "xlsx",
]

_TAIL = _api.projection_tail()


def _write_jsonl(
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
    """Writes the units of ``filepath`` as JSONL to ``output`` (a file with a suffix, or a
    directory that gets "<input stem>.jsonl") on an event loop of its own; returns the path."""
    # The event loop and the writer (which loads the import pipeline) are imported by the
    # first call: importing this module loads neither.
    from pavix._coroutines.own_loop import run_on_own_loop
    from pavix._formats.jsonl.writer import _write_checked_by_caller

    projection = ProjectionOptions(
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )
    return run_on_own_loop(_write_checked_by_caller(filepath, output, context, projection))


def _rows(filepath, source_language, target_language, domain, options):
    """A lazy iterator of the flat rows of the file's units; the fields and the string mode
    are checked at the call, the file is opened at the first row."""
    return rows(filepath, source_language, target_language, domain, options)


# The public functions: (name, module and name of the target, parameters[, awaitable]).
_ROWS = [
    _api.reading_row("stream", "pavix"),
    _api.reading_row("stream", "pavix_json"),
    _api.reading_row("stream", "file"),
    _api.reading_row("stream", "tmx"),
    _api.reading_row("stream", "tmx_parallel"),
    _api.reading_row("stream", "xliff"),
    _api.reading_row("stream", "csv"),
    _api.reading_row("stream", "xlsx"),
    _api.reading_row("stream", "html"),
    _api.reading_row("stream", "json_i18n"),
    _api.reading_row("stream", "idml"),
    _api.reading_row("stream", "po"),
    _api.reading_row("stream", "docx"),
    _api.reading_row("stream", "pptx"),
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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_pavix`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    from pavix._formats.pavix.importing import _stream_pavix_with

    return _stream_pavix_with(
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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_pavix_json`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    from pavix._formats.pavix.importing import _stream_pavix_json_with

    return _stream_pavix_json_with(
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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_file`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    from pavix.importers._dispatch import _stream_file_with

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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_tmx`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    from pavix._formats.tmx.importing import _stream_tmx_with

    return _stream_tmx_with(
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


def tmx_parallel(
    filepath: str | os.PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode | str = TmxParseMode.FULL,
    options: TmxParallelOptions | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_tmx_parallel`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
    (
        filepath,
        source_language,
        target_language,
        domain,
        mode,
        options,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.tmx_parallel(
        filepath,
        source_language,
        target_language,
        domain,
        mode,
        options,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._formats.tmx.importing import _stream_tmx_parallel_with

    return _stream_tmx_parallel_with(
        filepath=filepath,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        mode=mode,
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


def xliff(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_xliff`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    from pavix._formats.xliff.importing import _stream_xliff_with

    return _stream_xliff_with(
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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_csv`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    from pavix._formats.csv.importing import _stream_csv_with

    return _stream_csv_with(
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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_xlsx`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    from pavix._formats.xlsx.importing import _stream_xlsx_with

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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_html`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    from pavix._formats.html.importing import _stream_html_with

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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_json_i18n`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    from pavix._formats.json_i18n.importing import _stream_json_i18n_with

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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_idml`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    from pavix._formats.idml.importing import _stream_idml_with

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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_po`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    from pavix._formats.po.importing import _stream_po_with

    return _stream_po_with(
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
    options: OfficeImportOptions | None = None,
    progress: bool = False,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_docx`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    ) = _checks.docx(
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
    from pavix._formats.docx.importing import _stream_docx_with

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


def pptx(
    filepath: str | os.PathLike[str] | bytes | BinaryIO,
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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> StreamingStructure:
    """Does what ``pavix.importers.stream_pptx`` does and returns its result: each argument is checked once, here, then handed by name to the function below it that does the work, which checks nothing again."""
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
    ) = _checks.pptx(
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
    from pavix._formats.pptx.importing import _stream_pptx_with

    return _stream_pptx_with(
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
    'Writes the units of ``filepath`` as JSONL to ``output`` (a file with a suffix, or a\ndirectory that gets "<input stem>.jsonl") on an event loop of its own; returns the path.'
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
    "A lazy iterator of the flat rows of the file's units; the fields and the string mode\nare checked at the call, the file is opened at the first row."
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
