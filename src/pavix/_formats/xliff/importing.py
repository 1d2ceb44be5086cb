"""XLIFF 1.2, 2.0 and 2.1 files into documents, streams and asynchronous iterators.

An XLIFF file that holds one file element per target language holds each unit once per
language; the eager import folds such copies into one unit with all their targets, and a
file with one target language has that target moved into its units.
"""

from __future__ import annotations

from pavix import _operation_records
from pavix._formats._shared.xml_root import _validate_xml_root
from pavix._reading import native_gateway as _interchange
from pavix._reading import options as _options
from pavix._reading.assembly import _collect_items, _xliff_native_syntax
from pavix._reading.input_failures import names_input
from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
    ProjectionOptions,
)
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.pavixcore import importers as _native

TYPE_CHECKING = False
if TYPE_CHECKING:
    import os
    from collections.abc import Iterator
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = [
    "_build_xliff_structure",
    "_collapse_single_target",
    "_merge_xliff_identities",
    "import_xliff",
    "import_xliff_async",
    "stream_xliff",
]


def _reader_class() -> Any:
    # Imported when a file is read through it: the eager import reads natively, and a class
    # put in place of the module's serves.
    from pavix._formats.xliff.reader import XliffExtractor

    return XliffExtractor


def _xliff_reader(filepath: str) -> Any:
    """The reader of a file whose root element is xliff."""
    _validate_xml_root(filepath, "xliff")
    return _reader_class()._checked_by_caller(filepath)


def _xliff_metadata(extractor: Any) -> dict[str, Any]:
    return {
        "source_locale": extractor.source_locale or "",
        "target_locale": extractor.target_locale,
        "target_locales": tuple(extractor.target_locales),
        "export_origin": extractor.export_origin,
        "export_timestamp": extractor.export_timestamp,
        "source_language": extractor.source_language,
        "target_language": extractor.target_language,
        "target_languages": tuple(extractor.target_languages),
        "extensions": extractor.extensions,
    }


def _build_xliff_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure:
    """The eager document; a file with one target language has its target in each unit."""
    document = BaseStructure(data=parsed_data, **_xliff_metadata(extractor))
    if len(document.target_locales) == 1 and document.target_locale is not None:
        _collapse_single_target(document.data, document.target_locale)
    return document


def _collapse_single_target(data: dict[str, Data], locale: str) -> None:
    """Moves each unit's target for ``locale`` into the unit and empties its ``targets``."""
    _native.collapse_single_target(data, locale)


def _merge_xliff_identities(data: dict[str, Data]) -> dict[str, Data]:
    """A new unit map in which the copies of one unit (same resource, unit key and source)
    with disjoint target locales are folded into the first copy; ``data`` is left as is."""
    return _native.merge_identities(data)


@names_input("filepath")
def _import_xliff_with(
    filepath: str, progress: bool, projection: ProjectionOptions
) -> BaseStructure:
    """The XLIFF file as a document; with ``progress`` under a bar "Parsing XLIFF"."""
    _validate_xml_root(filepath, "xliff")
    with _options._ShownProgress("Parsing XLIFF", progress) as bar:
        document = _interchange.try_native_materialize(
            filepath, "xliff", projection=projection, bar=bar
        )
        if document is not None:
            native_syntax = _xliff_native_syntax(document.extensions)
            _native.render_units(document.data, projection, native_syntax, filepath)
            return document
        if bar is not None:
            bar.restart()  # the native build counted units it has now dropped
        return _import_with_reader(filepath, projection, bar)


def _import_with_reader(
    filepath: str, projection: ProjectionOptions, bar: Any = None
) -> BaseStructure:
    """The document as the reader builds it, unit by unit: the road of the files the native
    build declines (several target languages, or a failing unit while tags are to be
    rendered)."""
    reader = _reader_class()._checked_by_caller(filepath)
    units = _collect_items(
        reader._extract_with(projection),
        "Parsing XLIFF",
        bar is not None,
        merge_xliff=False,
        bar=bar,
    )
    if len(reader.target_locales) > 1:
        units = _merge_xliff_identities(units)
    return _build_xliff_structure(reader, units)


@names_input("filepath")
def _stream_xliff_with(filepath: str, projection: ProjectionOptions) -> StreamingStructure:
    """The XLIFF file as a stream; units come as the reader makes them (no merge, no
    collapse). Closing or exhausting ``items`` closes the reader."""
    reader = _xliff_reader(filepath)
    try:
        reader._initialize_from_file()
        items = reader._extract_projected(projection)
    except BaseException:
        reader.close()
        raise
    document = StreamingStructure(items=items, **_xliff_metadata(reader))
    _interchange.attach_items_checked_by_caller(
        document,
        source_path=filepath,
        input_format="xliff",
        source_language=None,
        target_language=None,
        mode="full",
        copy_if_same=projection.include_tags is True and projection.tag_syntax is TagSyntax.NATIVE,
        close_source=reader.close,
    )
    return document


@names_input("filepath")
def _import_xliff_async_with(
    filepath: str, projection: ProjectionOptions
) -> AsyncExtractionBridge[ExtractItem]:
    """The XLIFF file's units for an event loop, read on the bridge's worker as iterated."""
    reader = _xliff_reader(filepath)

    def units() -> Iterator[ExtractItem]:
        return reader._extract_projected(projection)

    # Lazy: only an awaitable read needs the bridge.
    from pavix._reading.async_bridge import AsyncExtractionBridge

    return AsyncExtractionBridge(units, batch_size=reader.async_batch_size)


# Each function checks its arguments once, by its row, and calls the function of its form by
# name with the projection options made into one record.
_checks = _operation_records.checkers("import_xliff", "stream_xliff", "import_xliff_async")


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     ["xliff"],
#     _operations.FORM_RETURNS,
# )
def import_xliff(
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
    """The XLIFF file as a document; with ``progress`` under a bar "Parsing XLIFF"."""
    (
        filepath,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_xliff(
        filepath,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_xliff_with(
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


def stream_xliff(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The XLIFF file as a stream; units come as the reader makes them (no merge, no
    collapse). Closing or exhausting ``items`` closes the reader."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.stream_xliff(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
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


def import_xliff_async(
    filepath: str | os.PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The XLIFF file's units for an event loop, read on the bridge's worker as iterated."""
    (
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_xliff_async(
        filepath,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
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


# End of the functions made from the rows.
