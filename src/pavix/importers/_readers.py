"""Sheets, pages, packages and key/value JSON into documents, through their readers.

Each format has the three operations of every import, built on one of three patterns: the
eager import collects the reader's units; the stream reads the first unit before it takes
the reader's metadata, so the document knows what the reader settled on opening the file;
the asynchronous import hands the reader's extraction to a bridge. DOCX and PPTX forward to
the office facade. The readers and the facade are loaded when first used.
"""

from __future__ import annotations

import importlib
from collections.abc import Callable, Mapping

from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
    ProjectionOptions,
    _projection_options,
)
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.importers import _options
from pavix.importers._assembly import (
    _build_csv_structure,
    _build_html_structure,
    _build_idml_structure,
    _build_json_i18n_structure,
    _build_xlsx_structure,
    _collect_items,
    _prime_items,
    _streaming_structure,
)
from pavix.importers._options import _collector_paused, _expect_progress
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge

    # What builds a document from a reader and its collected units.
    Builder = Callable[[Any, dict[str, Data]], BaseStructure]

__all__ = [
    "import_csv",
    "import_csv_async",
    "import_docx",
    "import_docx_async",
    "import_html",
    "import_html_async",
    "import_idml",
    "import_idml_async",
    "import_json_i18n",
    "import_json_i18n_async",
    "import_pptx",
    "import_pptx_async",
    "import_xlsx",
    "import_xlsx_async",
    "stream_csv",
    "stream_docx",
    "stream_html",
    "stream_idml",
    "stream_json_i18n",
    "stream_pptx",
    "stream_xlsx",
]


def _reader_class(module: str, name: str, format_name: str) -> Any:
    """``name`` of ``module``; a reader this build does not hold yet fails naming its format."""
    try:
        loaded = importlib.import_module(module)
    except ModuleNotFoundError as error:
        # Only the reader's own module (or a package above it) may be missing; a missing
        # dependency of a reader that exists is that reader's error.
        missing = error.name or ""
        if not (module == missing or module.startswith(missing + ".")):
            raise
        loaded = None
    if not hasattr(loaded, name):
        raise NotImplementedError(f"{format_name} import is not available: its reader is not built")
    return getattr(loaded, name)


def _tabular_options(**choices: Any) -> Any:
    return _reader_class("pavix.tabular", "build_import_options", "CSV and XLSX")(**choices)


@_collector_paused
def _eager(
    reader: Any, desc: str, progress: bool, build: Builder, projection: ProjectionOptions
) -> BaseStructure:
    return build(reader, _collect_items(reader.extract(**projection.keywords()), desc, progress))


@_collector_paused
def _eager_native(
    reader: Any, desc: str, progress: bool, build: Builder, projection: ProjectionOptions
) -> BaseStructure:
    """The document of a reader that reads, projects and builds its units natively in
    batches (``materialize``), under a bar ``desc`` with ``progress``."""
    bar = _options._progress_bar(desc) if progress else None
    try:
        data = reader.materialize(projection, bar)
    finally:
        if bar is not None:
            bar.close()
    return build(reader, data)


def _stream(reader: Any, build: Builder, projection: ProjectionOptions) -> StreamingStructure:
    items = _prime_items(reader.extract(**projection.keywords()))
    return _streaming_structure(build(reader, {}), items)


def _office(name: str) -> Callable[..., Any]:
    # The office facade is heavy; it is loaded by the first DOCX or PPTX operation.
    return getattr(importlib.import_module("pavix.office"), name)


# ---- CSV and XLSX ------------------------------------------------------------------------


def _csv_reader(filepath, source_locale, target_locale, options):
    cls = _reader_class("pavix.parsers.csv.extraction", "CsvExtractor", "CSV")
    return cls(filepath, source_locale, target_locale, options)


def _xlsx_reader(filepath, source_locale, target_locale, options):
    cls = _reader_class("pavix.parsers.xlsx.extraction", "XlsxExtractor", "XLSX")
    return cls(filepath, source_locale, target_locale, options)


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
    options = _tabular_options(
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
    reader = _csv_reader(filepath, source_locale, target_locale, options)
    return _eager_native(reader, "Parsing CSV", progress, _build_csv_structure, projection)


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
    options = _tabular_options(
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
    reader = _csv_reader(filepath, source_locale, target_locale, options)
    return _stream(reader, _build_csv_structure, projection)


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
    options = _tabular_options(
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
    return _csv_reader(filepath, source_locale, target_locale, options).extract_async(
        **projection.keywords()
    )


def import_xlsx(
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
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The XLSX worksheet as a document; with ``progress`` under a bar "Parsing XLSX"."""
    _expect_progress(progress)
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    options = _tabular_options(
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
    )
    reader = _xlsx_reader(filepath, source_locale, target_locale, options)
    return _eager_native(reader, "Parsing XLSX", progress, _build_xlsx_structure, projection)


def stream_xlsx(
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
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The XLSX worksheet as a stream; its header and first row are read now."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    options = _tabular_options(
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
    )
    reader = _xlsx_reader(filepath, source_locale, target_locale, options)
    return _stream(reader, _build_xlsx_structure, projection)


def import_xlsx_async(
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
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The XLSX worksheet's units for an event loop, read on the bridge's worker."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    options = _tabular_options(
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
    )
    return _xlsx_reader(filepath, source_locale, target_locale, options).extract_async(
        **projection.keywords()
    )


# ---- HTML, IDML and JSON i18n -------------------------------------------------------------


def _page_reader(kind: str, filepath: str, source_locale: str, target_locale: str | None):
    module, name = _PAGE_READERS[kind]
    return _reader_class(module, name, kind.upper())(filepath, source_locale, target_locale)


_PAGE_READERS = {
    "html": ("pavix.parsers.html.extraction", "HtmlExtractor"),
    "idml": ("pavix.parsers.idml.extraction", "IdmlExtractor"),
}


def import_html(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The HTML page as a document; with ``progress`` under a bar "Parsing HTML"."""
    _expect_progress(progress)
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _page_reader("html", filepath, source_locale, target_locale)
    return _eager(reader, "Parsing HTML", progress, _build_html_structure, projection)


def stream_html(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The HTML page as a stream; its first block is read now."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _page_reader("html", filepath, source_locale, target_locale)
    return _stream(reader, _build_html_structure, projection)


def import_html_async(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The HTML page's units for an event loop, read on the bridge's worker as iterated."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _page_reader("html", filepath, source_locale, target_locale).extract_async(
        **projection.keywords()
    )


def import_idml(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The IDML package as a document; with ``progress`` under a bar "Parsing IDML"."""
    _expect_progress(progress)
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _page_reader("idml", filepath, source_locale, target_locale)
    return _eager(reader, "Parsing IDML", progress, _build_idml_structure, projection)


def stream_idml(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The IDML package as a stream; its first story text is read now."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _page_reader("idml", filepath, source_locale, target_locale)
    return _stream(reader, _build_idml_structure, projection)


def import_idml_async(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The IDML package's units for an event loop, read on the bridge's worker."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _page_reader("idml", filepath, source_locale, target_locale).extract_async(
        **projection.keywords()
    )


def _json_i18n_reader(filepath, source_locale, target_locale, target_filepath, target_filepaths):
    cls = _reader_class("pavix.parsers.json_i18n.extraction", "JsonI18nExtractor", "JSON i18n")
    return cls(filepath, source_locale, target_locale, target_filepath, target_filepaths)


def import_json_i18n(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | None = None,
    target_filepaths: Mapping[str, str] | None = None,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The JSON i18n file (and its target files) as a document; bar "Parsing JSON"."""
    _expect_progress(progress)
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _json_i18n_reader(
        filepath, source_locale, target_locale, target_filepath, target_filepaths
    )
    return _eager_native(reader, "Parsing JSON", progress, _build_json_i18n_structure, projection)


def stream_json_i18n(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | None = None,
    target_filepaths: Mapping[str, str] | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The JSON i18n file as a stream; its first key is read now."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _json_i18n_reader(
        filepath, source_locale, target_locale, target_filepath, target_filepaths
    )
    return _stream(reader, _build_json_i18n_structure, projection)


def import_json_i18n_async(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | None = None,
    target_filepaths: Mapping[str, str] | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The JSON i18n file's units for an event loop, read on the bridge's worker."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _json_i18n_reader(
        filepath, source_locale, target_locale, target_filepath, target_filepaths
    )
    return reader.extract_async(**projection.keywords())


# ---- DOCX and PPTX: the office facade ----------------------------------------------------


def import_docx(
    filepath: Any,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The DOCX package as a document, read by the office import."""
    return _office("import_docx")(
        filepath,
        source_locale,
        target_locale,
        options=options,
        progress=progress,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )


def stream_docx(
    filepath: Any,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    progress: bool = False,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The DOCX package as a stream, read by the office import."""
    return _office("stream_docx")(
        filepath,
        source_locale,
        target_locale,
        options=options,
        progress=progress,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )


def import_docx_async(
    filepath: Any,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The DOCX package's units for an event loop, read by the office import."""
    return _office("import_docx_async")(
        filepath,
        source_locale,
        target_locale,
        options=options,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )


def import_pptx(
    filepath: Any,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The PPTX package as a document, read by the office import."""
    return _office("import_pptx")(
        filepath,
        source_locale,
        target_locale,
        options=options,
        progress=progress,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )


def stream_pptx(
    filepath: Any,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    progress: bool = False,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The PPTX package as a stream, read by the office import."""
    return _office("stream_pptx")(
        filepath,
        source_locale,
        target_locale,
        options=options,
        progress=progress,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )


def import_pptx_async(
    filepath: Any,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The PPTX package's units for an event loop, read by the office import."""
    return _office("import_pptx_async")(
        filepath,
        source_locale,
        target_locale,
        options=options,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )
