"""TMX 1.4 files into documents, streams, asynchronous iterators and batches.

Every entry point first checks that the file's root element is tmx. The eager import reads,
projects and builds the units in one native pass, batch by batch, complex units included, the
bar (when shown) advanced by each batch; a file the native build declines (a usage count
beyond 64 bits, or a failing unit while tags are to be rendered) is read unit by unit through
the TMX reader.
"""

from __future__ import annotations

from collections.abc import Awaitable, Callable, Iterator
from contextlib import contextmanager

from pavix import _operation_records
from pavix._formats._shared.xml_root import _validate_xml_root
from pavix._formats.tmx.modes import TmxParseMode
from pavix._reading import native_gateway as _interchange
from pavix._reading import options as _options
from pavix._reading.assembly import (
    _close_iterator,
    _collect_items,
    _iter_batches,
    _nothing_to_close,
    _prime_items,
)
from pavix._reading.input_failures import names_input
from pavix._reading.options import TmxBatch
from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
    ProjectionOptions,
)
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.pavixcore import importers as _native
from pavix.pavixcore import parsers as _parsers
from pavix.pavixcore import target_clone as _target_clone
from pavix.pavixcore import tmx as _engine

TYPE_CHECKING = False
if TYPE_CHECKING:
    import os
    from typing import Any

    from pavix._formats.tmx.parallel import TmxParallelOptions

    # Named in annotations only: the public forwarders' signatures read these as they were.
    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = [
    "_build_tmx_structure",
    "_resolved_target_locale",
    "import_tmx",
    "import_tmx_async",
    "import_tmx_batches_async",
    "import_tmx_parallel",
    "process_tmx_async",
    "stream_tmx",
    "stream_tmx_parallel",
]


def _tmx_reader(filepath, source_language, target_language, domain, mode):
    # Imported when a file is read through it: the eager import reads natively, and a class
    # put in place of the module's serves.
    from pavix._formats.tmx.reader import TmxExtractor

    # The header is read unless the caller named both languages.
    parse_header = not (source_language and target_language)
    return TmxExtractor._checked_by_caller(
        filepath, source_language, target_language, domain, parse_header, mode
    )


def _rooted_reader(filepath, source_language, target_language, domain, mode):
    """The reader of a file whose root element is tmx."""
    _validate_xml_root(filepath, "tmx")
    return _tmx_reader(filepath, source_language, target_language, domain, mode)


def _resolved_target_locale(
    target_locale: str | None, target_locales: tuple[str, ...], native_target: str
) -> str | None:
    """The document's single target locale, or None when it has several or none is known."""
    if len(target_locales) > 1:
        return None
    if target_locale is not None:
        return target_locale
    if len(target_locales) == 1:
        return target_locales[0]
    return native_target or None


def _settle_adopted_targets(units: dict[str, Data], target_locales: Any) -> None:
    """A file read with no target language asked for gives each unit its only target as
    ``target`` while it has shown one language beside the source; once the whole file shows
    several, the document has no target locale, and the units keep theirs in ``targets``."""
    if len(target_locales) > 1:
        _engine.drop_adopted_targets(units)


def _stream_metadata(extractor: Any) -> dict[str, Any]:
    return {
        "source_locale": extractor.source_locale or extractor.native_source,
        "target_locale": _resolved_target_locale(
            extractor.target_locale, tuple(extractor.target_locales), extractor.native_target
        ),
        "target_locales": tuple(extractor.target_locales),
        "source_language": extractor.source_language,
        "target_language": extractor.target_language,
        "target_languages": tuple(extractor.target_languages),
        "extensions": extractor.extensions,
    }


def _learn_read_locales(extractor: Any) -> None:
    # The reader copies what its native reader learned only at the end of a run; after the
    # read-ahead, the locales of the units read so far are taken over at once.
    native = getattr(extractor, "_native_reader", None)
    if native is not None:
        extractor._sync_native_metadata(native)


def _read_ahead_locales(extractor: Any, projection: ProjectionOptions) -> None:
    """Reads the first unit, as ``stream_tmx`` does, so that the reader knows the target
    locale of a file whose header names none."""
    items = extractor._extract_with(projection)
    try:
        next(items, None)
        _learn_read_locales(extractor)
    finally:
        _close_iterator(items)


def _build_tmx_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure:
    """The eager document: the reader's metadata as read after the file, the units given."""
    # A reader that read ahead only, beside a pool that read the units, learns their locales
    # from them.
    metadata = _stream_metadata(extractor)
    if not extractor._requested_target_language:
        locales = list(metadata["target_locales"])
        _target_clone.extend_units_locales(locales, parsed_data, None)
        if len(locales) > len(metadata["target_locales"]):
            metadata.update(
                target_locale=None,
                target_language=None,
                target_locales=tuple(locales),
                target_languages=tuple(extractor._base_lang(locale) for locale in locales),
            )
        _settle_adopted_targets(parsed_data, metadata["target_locales"])
    return BaseStructure(
        data=parsed_data,
        export_origin=extractor.export_origin,
        export_timestamp=extractor.export_timestamp,
        **metadata,
    )


@names_input("filepath")
def _import_tmx_with(
    filepath: str,
    source_language: str | None,
    target_language: str | None,
    domain: str | None,
    mode: TmxParseMode,
    progress: bool,
    projection: ProjectionOptions,
) -> BaseStructure:
    """``import_tmx`` with the path checked by the caller, the projection options as one
    record."""
    _validate_xml_root(filepath, "tmx")
    with _options._ShownProgress("Parsing TMX", progress) as bar:
        document = _interchange.materialize_checked_by_caller(
            filepath,
            "tmx",
            source_language,
            target_language,
            domain,
            TmxParseMode(mode).value,
            projection,
            bar,
        )
        if document is not None:
            _native.render_units(document.data, projection, TagSyntax.TMX_14, filepath)
            if target_language is None:
                _settle_adopted_targets(document.data, document.target_locales)
            return document
        if bar is not None:
            bar.restart()  # the native build counted units it has now dropped
        return _import_with_reader(
            filepath, source_language, target_language, domain, mode, projection, bar
        )


def _import_with_reader(
    filepath: str,
    source_language: str | None,
    target_language: str | None,
    domain: str | None,
    mode: TmxParseMode,
    projection: ProjectionOptions,
    bar: Any = None,
) -> BaseStructure:
    """The document as the reader builds it, unit by unit: the road of the files the native
    build declines."""
    reader = _tmx_reader(filepath, source_language, target_language, domain, mode)
    units = _collect_items(
        reader._extract_with(projection), "Parsing TMX", bar is not None, bar=bar
    )
    return _build_tmx_structure(reader, units)


@names_input("filepath")
def _stream_tmx_with(
    filepath: str,
    source_language: str | None,
    target_language: str | None,
    domain: str | None,
    mode: TmxParseMode,
    projection: ProjectionOptions,
) -> StreamingStructure:
    """``stream_tmx`` with the projection options as one record: the first unit is read
    now, so that the stream's metadata knows the target locales."""
    reader = _rooted_reader(filepath, source_language, target_language, domain, mode)
    try:
        reader._initialize_from_file()
        items = _prime_items(reader._extract_projected(projection))
        _learn_read_locales(reader)
    except BaseException:
        reader.close()
        raise
    document = StreamingStructure(items=items, **_stream_metadata(reader))
    _interchange.attach_items_checked_by_caller(
        document,
        source_path=filepath,
        input_format="tmx",
        source_language=source_language,
        target_language=target_language,
        mode=TmxParseMode(mode).value,
        copy_if_same=(
            projection.include_tags is True
            and projection.tag_syntax is TagSyntax.NATIVE
            and mode is TmxParseMode.FULL
        ),
        close_source=reader.close,
    )
    return document


@names_input("filepath")
def _import_tmx_async_with(
    filepath: str,
    source_language: str | None,
    target_language: str | None,
    domain: str | None,
    mode: TmxParseMode,
    projection: ProjectionOptions,
) -> AsyncExtractionBridge[ExtractItem]:
    """``import_tmx_async`` with the projection options as one record."""
    reader = _rooted_reader(filepath, source_language, target_language, domain, mode)

    def units() -> Iterator[ExtractItem]:
        return reader._extract_projected(projection)

    # Lazy: only an awaitable read needs the bridge.
    from pavix._reading.async_bridge import AsyncExtractionBridge

    return AsyncExtractionBridge(units, batch_size=reader.async_batch_size)


@names_input("filepath")
def _import_tmx_batches_async_with(
    filepath: str,
    source_language: str | None,
    target_language: str | None,
    domain: str | None,
    batch_size: int,
    mode: TmxParseMode,
    projection: ProjectionOptions,
) -> AsyncExtractionBridge[TmxBatch]:
    """``import_tmx_batches_async`` with the projection options as one record."""
    reader = _rooted_reader(filepath, source_language, target_language, domain, mode)

    def batches() -> Iterator[TmxBatch]:
        return _iter_batches(reader._extract_projected(projection), batch_size)

    # Lazy: only an awaitable read needs the bridge.
    from pavix._reading.async_bridge import AsyncExtractionBridge

    return AsyncExtractionBridge(batches, batch_size=1)


async def _process_batches(
    filepath: str,
    callback: Callable[[TmxBatch], Awaitable[Any]],
    **arguments: Any,
) -> None:
    """Awaits ``callback`` on each list of the batches the other arguments of
    ``process_tmx_async`` give (``import_tmx_batches_async``, which checks them); the bridge,
    and with it the file, is closed however the run ends."""
    bridge = import_tmx_batches_async(filepath, **arguments)
    try:
        async for batch in bridge:
            await callback(batch)
    finally:
        await bridge.aclose()


def _parallel_units(reader, filepath, target_language, domain, mode, options, projection):
    # The thread pool's module, loaded by the first parallel read only.
    from pavix._formats.tmx.parallel import _extract_tmx_parallel_with

    return _extract_tmx_parallel_with(
        filepath,
        reader.native_source,
        reader.native_target,
        domain,
        mode,
        options,
        target_language is not None,
        projection,
    )


@contextmanager
def _parallel_read(
    filepath: str,
    source_language: str | None,
    target_language: str | None,
    domain: str | None,
    mode: TmxParseMode,
    options: Any,
    projection: ProjectionOptions,
) -> Iterator[tuple[Any, Iterator[ExtractItem]]]:
    """The header's reader and the units the pool reads with its languages; the reader
    serves for the metadata only and is closed on leaving (the pool reads its own)."""
    reader = _rooted_reader(filepath, source_language, target_language, domain, mode)
    try:
        reader._initialize_from_file()
        # Nothing runs in the pool before the first item.
        units = _parallel_units(
            reader, filepath, target_language, domain, mode, options, projection
        )
        _read_ahead_locales(reader, projection)
        yield reader, units
    finally:
        reader.close()


@names_input("filepath")
def _import_tmx_parallel_with(
    filepath: str,
    source_language: str | None,
    target_language: str | None,
    domain: str | None,
    mode: TmxParseMode,
    options: Any,
    progress: bool,
    projection: ProjectionOptions,
) -> BaseStructure:
    """``import_tmx_parallel`` with the projection options as one record."""
    with _parallel_read(
        filepath, source_language, target_language, domain, mode, options, projection
    ) as (reader, units):
        return _build_tmx_structure(reader, _collect_items(units, "Parsing TMX", progress))


@names_input("filepath")
def _stream_tmx_parallel_with(
    filepath: str,
    source_language: str | None,
    target_language: str | None,
    domain: str | None,
    mode: TmxParseMode,
    options: Any,
    projection: ProjectionOptions,
) -> StreamingStructure:
    """``stream_tmx_parallel`` with the projection options as one record."""
    with _parallel_read(
        filepath, source_language, target_language, domain, mode, options, projection
    ) as (reader, units):
        metadata = _stream_metadata(reader)
    # Items read once, as every stream's are, that name the file in their failures.
    return StreamingStructure(
        items=_parsers.PassThroughItems(iter(units), _nothing_to_close), **metadata
    )


# Each function checks its arguments once, by its row, and calls the function of its form by
# name with the projection options made into one record (the batch size is checked as the
# batches are read).
_checks = _operation_records.checkers(
    "import_tmx",
    "stream_tmx",
    "import_tmx_async",
    "import_tmx_parallel",
    "stream_tmx_parallel",
    "import_tmx_batches_async",
)


# import_tmx, stream_tmx and import_tmx_async.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     ["tmx"],
#     _operations.FORM_RETURNS,
# )
def import_tmx(
    filepath: str | os.PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode | str = TmxParseMode.FULL,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The TMX file as a document; with ``progress`` under a bar "Parsing TMX"."""
    (
        filepath,
        source_language,
        target_language,
        domain,
        mode,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_tmx(
        filepath,
        source_language,
        target_language,
        domain,
        mode,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_tmx_with(
        filepath=filepath,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        mode=mode,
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


def stream_tmx(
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
) -> StreamingStructure:
    """The TMX file as a stream whose metadata already knows its target locales.

    A TMX header names no target languages; the reader learns them from the units. The
    first unit is therefore read during the call, so that a writer that builds its header
    from the stream's locales (CSV columns, XLIFF target languages) sees them. Closing or
    exhausting ``items`` closes the reader.
    """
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
    ) = _checks.stream_tmx(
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


def import_tmx_async(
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
    """The TMX file's units for an event loop, read on the bridge's worker as iterated."""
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
    ) = _checks.import_tmx_async(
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


# End of the functions made from the rows.
# import_tmx_parallel and stream_tmx_parallel.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.checked_reader_functions(
#     ["tmx_parallel"],
#     _operations.FORM_RETURNS,
# )
def import_tmx_parallel(
    filepath: str | os.PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode | str = TmxParseMode.FULL,
    options: TmxParallelOptions | None = None,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The TMX file as a document, its units projected on a pool of threads."""
    (
        filepath,
        source_language,
        target_language,
        domain,
        mode,
        options,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    ) = _checks.import_tmx_parallel(
        filepath,
        source_language,
        target_language,
        domain,
        mode,
        options,
        progress,
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    return _import_tmx_parallel_with(
        filepath=filepath,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        mode=mode,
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


def stream_tmx_parallel(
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
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The TMX file as a stream whose units are projected on a pool of threads."""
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
    ) = _checks.stream_tmx_parallel(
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


# End of the functions made from the rows.


# import_tmx_batches_async and process_tmx_async.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# [
#     *made.checked_operations(["import_tmx_batches_async"]),
#     made.unchecked_operation("process_tmx_async", "_process_batches", awaited=True),
# ]
def import_tmx_batches_async(
    filepath: str,
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    *,
    batch_size: int = 1000,
    mode: TmxParseMode = TmxParseMode.FULL,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[TmxBatch]:
    """The TMX file's units in lists of ``batch_size`` for an event loop, one list a step."""
    _checks.import_tmx_batches_async(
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


async def process_tmx_async(
    filepath: str,
    callback: Callable[[TmxBatch], Awaitable[Any]],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    *,
    batch_size: int = 1000,
    mode: TmxParseMode = TmxParseMode.FULL,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> None:
    """Awaits ``callback`` on each batch of the TMX file in turn.

    The bridge, and with it the file, is closed however the run ends: at the end of the
    file, on an error of the reading or of the callback, or when the run is cancelled.
    """
    return await _process_batches(
        filepath=filepath,
        callback=callback,
        source_language=source_language,
        target_language=target_language,
        domain=domain,
        batch_size=batch_size,
        mode=mode,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )


# End of the functions made from the rows.
