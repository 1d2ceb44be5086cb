"""TMX 1.4 files into documents, streams, asynchronous iterators and batches.

Every entry point first checks that the file's root element is tmx. The eager import reads,
projects and builds the units in one native pass, batch by batch, complex units included, the
bar (when shown) advanced by each batch; a file the native build declines (a usage count
beyond 64 bits, or a failing unit while tags are to be rendered) is read unit by unit through
the TMX reader.
"""

from __future__ import annotations

import importlib
from collections.abc import Awaitable, Callable, Iterator

from pavix._formats._shared.xml_root import _validate_xml_root
from pavix._formats.tmx.modes import TmxParseMode
from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
    ProjectionOptions,
    _projection_options,
)
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.importers import _options
from pavix.importers._assembly import (
    _close_iterator,
    _collect_items,
    _iter_batches,
    _prime_items,
)
from pavix.importers._options import (
    TmxBatch,
    _collector_paused,
    _expect_path,
    _expect_progress,
)
from pavix.pavixcore import importers as _native
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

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

# Units in one batch of the batched TMX imports, unless the caller says otherwise.
_DEFAULT_TMX_BATCH_SIZE = 1000


def _tmx_reader(filepath, source_language, target_language, domain, mode):
    extraction = importlib.import_module("pavix.parsers.tmx.extraction")
    # The header is read unless the caller named both languages.
    parse_header = not (source_language and target_language)
    return extraction.TmxExtractor(
        filepath, source_language, target_language, domain, parse_header, mode
    )


def _checked_reader(filepath, source_language, target_language, domain, mode):
    _expect_path(filepath)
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
    return BaseStructure(
        data=parsed_data,
        export_origin=extractor.export_origin,
        export_timestamp=extractor.export_timestamp,
        **_stream_metadata(extractor),
    )


@_collector_paused
def import_tmx(
    filepath: str,
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode = TmxParseMode.FULL,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The TMX file as a document; with ``progress`` under a bar "Parsing TMX"."""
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
    _validate_xml_root(filepath, "tmx")
    bar = _options._progress_bar("Parsing TMX") if progress else None
    try:
        interchange = importlib.import_module("pavix._reading.native_gateway")
        document = interchange.try_native_materialize(
            filepath,
            "tmx",
            source_language=source_language,
            target_language=target_language,
            domain=domain,
            mode=TmxParseMode(mode).value,
            projection=projection,
            bar=bar,
        )
        if document is not None:
            _native.render_units(document.data, projection, TagSyntax.TMX_14, filepath)
            return document
        if bar is not None:
            bar.restart()  # the native build counted units it has now dropped
        return _import_with_reader(
            filepath, source_language, target_language, domain, mode, projection, bar
        )
    finally:
        if bar is not None:
            bar.close()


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


def stream_tmx(
    filepath: str,
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode = TmxParseMode.FULL,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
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
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _checked_reader(filepath, source_language, target_language, domain, mode)
    try:
        reader._initialize_from_file()
        items = _prime_items(reader._extract_projected(projection))
        _learn_read_locales(reader)
    except BaseException:
        reader.close()
        raise
    document = StreamingStructure(items=items, **_stream_metadata(reader))
    interchange = importlib.import_module("pavix._reading.native_gateway")
    interchange.attach_native_items(
        document,
        source_path=filepath,
        input_format="tmx",
        source_language=source_language,
        target_language=target_language,
        mode=TmxParseMode(mode).value,
        copy_if_same=(
            include_tags is True and tag_syntax is TagSyntax.NATIVE and mode is TmxParseMode.FULL
        ),
        close_source=reader.close,
    )
    return document


def import_tmx_async(
    filepath: str,
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode = TmxParseMode.FULL,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The TMX file's units for an event loop, read on the bridge's worker as iterated."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _checked_reader(filepath, source_language, target_language, domain, mode)

    def units() -> Iterator[ExtractItem]:
        return reader._extract_projected(projection)

    from pavix._reading.async_bridge import AsyncExtractionBridge

    return AsyncExtractionBridge(units, batch_size=reader.async_batch_size)


def import_tmx_batches_async(
    filepath: str,
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    *,
    batch_size: int = _DEFAULT_TMX_BATCH_SIZE,
    mode: TmxParseMode = TmxParseMode.FULL,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[TmxBatch]:
    """The TMX file's units in lists of ``batch_size`` for an event loop, one list a step."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _checked_reader(filepath, source_language, target_language, domain, mode)

    def batches() -> Iterator[TmxBatch]:
        return _iter_batches(reader._extract_projected(projection), batch_size)

    from pavix._reading.async_bridge import AsyncExtractionBridge

    return AsyncExtractionBridge(batches, batch_size=1)


async def process_tmx_async(
    filepath: str,
    callback: Callable[[TmxBatch], Awaitable[Any]],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    *,
    batch_size: int = _DEFAULT_TMX_BATCH_SIZE,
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
    bridge = import_tmx_batches_async(
        filepath,
        source_language,
        target_language,
        domain,
        batch_size=batch_size,
        mode=mode,
        include_tags=include_tags,
        tag_syntax=tag_syntax,
        unsupported_tags=unsupported_tags,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )
    try:
        async for batch in bridge:
            await callback(batch)
    finally:
        await bridge.aclose()


def _parallel_units(reader, filepath, target_language, domain, mode, options, projection):
    parallel = importlib.import_module("pavix._formats.tmx.parallel")
    return parallel._extract_tmx_parallel_with(
        filepath,
        reader.native_source,
        reader.native_target,
        domain,
        mode,
        options,
        target_language is not None,
        projection,
    )


def import_tmx_parallel(
    filepath: str,
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode = TmxParseMode.FULL,
    options: Any = None,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The TMX file as a document, its units projected on a pool of threads."""
    _expect_progress(progress)
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _checked_reader(filepath, source_language, target_language, domain, mode)
    try:
        reader._initialize_from_file()
        # The pool reads with the languages of the header; nothing runs before the first item.
        units = _parallel_units(
            reader, filepath, target_language, domain, mode, options, projection
        )
        _read_ahead_locales(reader, projection)
        data = _collect_items(units, "Parsing TMX", progress)
        return _build_tmx_structure(reader, data)
    finally:
        reader.close()  # it served for the metadata only; the pool reads its own


def stream_tmx_parallel(
    filepath: str,
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode = TmxParseMode.FULL,
    options: Any = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The TMX file as a stream whose units are projected on a pool of threads."""
    projection = _projection_options(
        include_tags,
        tag_syntax,
        unsupported_tags,
        runtime_placeholders,
        inline_placeholders,
        placeholder_syntaxes,
    )
    reader = _checked_reader(filepath, source_language, target_language, domain, mode)
    try:
        reader._initialize_from_file()
        units = _parallel_units(
            reader, filepath, target_language, domain, mode, options, projection
        )
        _read_ahead_locales(reader, projection)
        metadata = _stream_metadata(reader)
    finally:
        reader.close()
    return StreamingStructure(items=units, **metadata)
