"""The system's own document files: interchange files (".pavix") and JSON document dumps.

Their documents were first read from some other format, so the markup of their inline codes
is not fixed by the file type: the projection takes it from the document's "input_format"
extension.
"""

from __future__ import annotations

import importlib
from collections.abc import Iterator

from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
    ProjectionOptions,
    _project_batch,
    _project_items_with,
    _projection_options,
)
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.importers._assembly import (
    _build_pavix_structure,
    _collect_items,
    _native_syntax_for_extensions,
)
from pavix.importers._options import _expect_path, _expect_progress
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = [
    "_project_pavix_batches",
    "import_pavix",
    "import_pavix_async",
    "import_pavix_json",
    "import_pavix_json_async",
    "stream_pavix",
    "stream_pavix_json",
]


def _pavix_extractor(filepath: str, *, eager: bool = True) -> Any:
    extraction = importlib.import_module("pavix.parsers.pavix.extraction")
    return extraction.PavixExtractor(filepath, eager=eager)


def _projected_units(extractor: Any, projection: ProjectionOptions) -> Iterator[ExtractItem]:
    return _project_items_with(
        extractor.extract(), projection, _native_syntax_for_extensions(extractor.extensions)
    )


def import_pavix(
    filepath: str,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The interchange file as a document; with ``progress`` under a bar "Parsing Pavix"."""
    _expect_progress(progress)
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    _expect_path(filepath)
    extractor = _pavix_extractor(filepath)
    data = _collect_items(_projected_units(extractor, projection), "Parsing Pavix", progress)
    return _build_pavix_structure(extractor, data)


def stream_pavix(
    filepath: str,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The interchange file as a stream; its document block is read now, units as iterated."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    _expect_path(filepath)
    extractor = _pavix_extractor(filepath)
    metadata = _build_pavix_structure(extractor, {})
    return StreamingStructure(
        source_locale=metadata.source_locale,
        target_locale=metadata.target_locale,
        items=_projected_units(extractor, projection),
        target_locales=metadata.target_locales,
        format_version=metadata.format_version,
        export_origin=metadata.export_origin,
        export_timestamp=metadata.export_timestamp,
        source_language=metadata.source_language,
        target_language=metadata.target_language,
        target_languages=metadata.target_languages,
        extensions=metadata.extensions,
    )


def _project_pavix_batches(
    filepath: str, projection: ProjectionOptions
) -> Iterator[list[ExtractItem]]:
    """The interchange file's units as projected lists of 256, opened at the first list."""
    extractor = _pavix_extractor(filepath, eager=False)
    batches = extractor.extract_batches()
    try:
        for batch in batches:
            yield _project_batch(
                batch, projection, _native_syntax_for_extensions(extractor.extensions)
            )
    finally:
        batches.close()


def import_pavix_async(
    filepath: str,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The interchange file's units for an event loop; opened on the worker when iterated."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._reading.async_bridge import AsyncExtractionBridge

    return AsyncExtractionBridge.from_batches(lambda: _project_pavix_batches(filepath, projection))


def stream_pavix_json(
    filepath: str,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The JSON document dump as a stream: metadata read now, units as iterated."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _stream_pavix_json_with(filepath, projection)


def _stream_pavix_json_with(filepath: str, projection: ProjectionOptions) -> StreamingStructure:
    """``stream_pavix_json`` with the projection options as one record."""
    reader = importlib.import_module("pavix.io.legacy_json_stream")
    document = reader.stream_pavix_json(filepath)
    document.items = _project_items_with(
        iter(document.items), projection, _native_syntax_for_extensions(document.extensions)
    )
    return document


def import_pavix_json(
    filepath: str,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The JSON document dump as a document; with ``progress`` under "Parsing Pavix JSON"."""
    _expect_progress(progress)
    stream = stream_pavix_json(
        filepath,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )
    data = _collect_items(iter(stream.items), "Parsing Pavix JSON", progress)
    return BaseStructure(
        source_locale=stream.source_locale,
        target_locale=stream.target_locale,
        data=data,
        target_locales=stream.target_locales,
        format_version=stream.format_version,
        export_origin=stream.export_origin,
        export_timestamp=stream.export_timestamp,
        source_language=stream.source_language,
        target_language=stream.target_language,
        target_languages=stream.target_languages,
        extensions=dict(stream.extensions),
    )


def import_pavix_json_async(
    filepath: str,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The dump's units for an event loop; parsed on the bridge's worker when iterated."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    from pavix._reading.async_bridge import AsyncExtractionBridge

    return AsyncExtractionBridge(lambda: iter(_stream_pavix_json_with(filepath, projection).items))
