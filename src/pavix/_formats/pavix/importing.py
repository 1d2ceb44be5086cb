"""The system's own document files: interchange files (".pavix") and JSON document dumps.

Their documents were first read from some other format, so the markup of their inline codes
is not fixed by the file type: the projection takes it from the document's "input_format"
extension.
"""

from __future__ import annotations

from collections.abc import Iterator

from pavix import _operation_records
from pavix._formats.pavix import dump_stream
from pavix._formats.pavix.reader import PavixExtractor
from pavix._reading.assembly import (
    _build_pavix_structure,
    _collect_items,
    _native_syntax_for_extensions,
    _streaming_structure,
)
from pavix._reading.input_failures import names_input
from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
    ProjectionOptions,
    _project_batch,
    _project_items_with,
)
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, StreamingStructure

TYPE_CHECKING = False
if TYPE_CHECKING:
    import os

    # Named in annotations only: the public forwarders' signatures read these as they were.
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


def _projected_units(
    extractor: PavixExtractor, projection: ProjectionOptions
) -> Iterator[ExtractItem]:
    return _project_items_with(
        extractor.extract(), projection, _native_syntax_for_extensions(extractor.extensions)
    )


@names_input("filepath")
def _import_pavix_with(
    filepath: str, progress: bool, projection: ProjectionOptions
) -> BaseStructure:
    """``import_pavix`` with every argument checked by the caller, the projection options as
    one record."""
    extractor = PavixExtractor._checked_by_caller(filepath, eager=True)
    data = _collect_items(_projected_units(extractor, projection), "Parsing Pavix", progress)
    return _build_pavix_structure(extractor, data)


@names_input("filepath")
def _stream_pavix_with(filepath: str, projection: ProjectionOptions) -> StreamingStructure:
    """``stream_pavix`` with every argument checked by the caller, the projection options as
    one record."""
    extractor = PavixExtractor._checked_by_caller(filepath, eager=True)
    metadata = _build_pavix_structure(extractor, {})
    return _streaming_structure(metadata, _projected_units(extractor, projection))


def _project_pavix_batches(
    filepath: str, projection: ProjectionOptions
) -> Iterator[list[ExtractItem]]:
    """The interchange file's units as projected lists of 256, opened at the first list."""
    extractor = PavixExtractor._checked_by_caller(filepath, eager=False)
    batches = extractor.extract_batches()
    try:
        for batch in batches:
            yield _project_batch(
                batch, projection, _native_syntax_for_extensions(extractor.extensions)
            )
    finally:
        batches.close()


@names_input("filepath")
def _import_pavix_async_with(
    filepath: str, projection: ProjectionOptions
) -> AsyncExtractionBridge[ExtractItem]:
    """``import_pavix_async`` with the projection options as one record."""
    # Lazy: only an awaitable read needs the bridge.
    from pavix._reading.async_bridge import AsyncExtractionBridge

    return AsyncExtractionBridge.from_batches(lambda: _project_pavix_batches(filepath, projection))


@names_input("filepath")
def _stream_pavix_json_with(filepath: str, projection: ProjectionOptions) -> StreamingStructure:
    """``stream_pavix_json`` with the projection options as one record."""
    document = dump_stream.stream_pavix_json(filepath)
    projected = _project_items_with(
        iter(document.items), projection, _native_syntax_for_extensions(document.extensions)
    )
    # Items read once, as every stream's are, that name the dump in their failures.
    return _streaming_structure(document, projected)


@names_input("filepath")
def _import_pavix_json_with(
    filepath: str, progress: bool, projection: ProjectionOptions
) -> BaseStructure:
    """``import_pavix_json`` with the projection options as one record: the dump's stream,
    collected."""
    stream = _stream_pavix_json_with(filepath, projection)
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


@names_input("filepath")
def _import_pavix_json_async_with(
    filepath: str, projection: ProjectionOptions
) -> AsyncExtractionBridge[ExtractItem]:
    """``import_pavix_json_async`` with the projection options as one record."""
    # Lazy: only an awaitable read needs the bridge.
    from pavix._reading.async_bridge import AsyncExtractionBridge

    return AsyncExtractionBridge(lambda: iter(_stream_pavix_json_with(filepath, projection).items))


# Each function checks its arguments once, by its row, and calls the function of its form by
# name with the projection options made into one record.
_checks = _operation_records.checkers(
    "import_pavix",
    "stream_pavix",
    "import_pavix_async",
    "import_pavix_json",
    "stream_pavix_json",
    "import_pavix_json_async",
)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     ["pavix"],
#     _operations.FORM_RETURNS,
# )
def import_pavix(
    filepath: str | os.PathLike[str],
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The interchange file as a document; with ``progress`` under a bar "Parsing Pavix"."""
    (
        filepath,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_pavix(
        filepath,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_pavix_with(
        filepath=filepath,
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


def stream_pavix(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The interchange file as a stream; its document block is read now, units as iterated."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.stream_pavix(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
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


def import_pavix_async(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The interchange file's units for an event loop; opened on the worker when iterated."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_pavix_async(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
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


# End of the functions made from the rows.


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     ["pavix_json"],
#     _operations.FORM_RETURNS,
# )
def import_pavix_json(
    filepath: str | os.PathLike[str],
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The JSON document dump as a document; with ``progress`` under "Parsing Pavix JSON"."""
    (
        filepath,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_pavix_json(
        filepath,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_pavix_json_with(
        filepath=filepath,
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


def stream_pavix_json(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The JSON document dump as a stream: metadata read now, units as iterated."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.stream_pavix_json(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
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


def import_pavix_json_async(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The dump's units for an event loop; parsed on the bridge's worker when iterated."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_pavix_json_async(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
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


# End of the functions made from the rows.
