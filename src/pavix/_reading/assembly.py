"""Documents from extracted units: collecting (id, unit) pairs into a unit map with repeated
ids and XLIFF identities merged, document metadata from a reader's attributes, streams with
their first unit read ahead, batching, counting and re-projection.

The loops over units (collection, merging, the primed and the counting sequences) run in
the core extension; the functions here make one native call each.
"""

from __future__ import annotations

from collections.abc import Iterable, Iterator

from pavix._closing import close_iterator as _close_iterator
from pavix._reading import options as _options
from pavix._reading.options import TmxBatch
from pavix._reading.projection import ExtractItem, ProjectionOptions, _project_in_batches
from pavix._reporting.table import ErrorCode, make_error
from pavix._types.content import TagSyntax
from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.pavixcore import importers as _native
from pavix.pavixcore import parsers as _parsers
from pavix.pavixcore import records as _records

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

__all__ = [
    "_CountingItems",
    "_build_csv_structure",
    "_build_html_structure",
    "_build_idml_structure",
    "_build_json_i18n_structure",
    "_build_pavix_structure",
    "_build_xlsx_structure",
    "_can_merge_xliff_targets",
    "_close_iterator",
    "_collect_items",
    "_iter_batches",
    "_merge_data",
    "_native_syntax_for_extensions",
    "_prepend_item",
    "_prime_items",
    "_project_data_dict",
    "_project_materialized",
    "_streaming_structure",
    "_xliff_merge_identity",
    "_xliff_native_syntax",
]


# The markup inline codes were written in, by the format a document was first read from.
_NATIVE_SYNTAX_BY_INPUT_FORMAT = {
    "tmx": TagSyntax.TMX_14,
    "idml": TagSyntax.IDML,
    "docx": TagSyntax.DOCX,
    "pptx": TagSyntax.PPTX,
}


class _CountingItems:
    """A re-iterable wrapper over ``items`` that counts the pairs its passes hand out.

    ``count`` grows by one before each pair is handed out, across passes; nothing is
    closed. The passes themselves run in the core extension.
    """

    def __init__(self, items: Iterable[ExtractItem]) -> None:
        self._counter = _native.CountingItems(items)

    @property
    def _items(self) -> Iterable[ExtractItem]:
        return self._counter._items

    @property
    def count(self) -> int:
        return self._counter.count

    def __iter__(self) -> Iterator[ExtractItem]:
        return iter(self._counter)


def _collect_items(
    items: Iterable[ExtractItem],
    desc: str,
    progress: bool,
    *,
    merge_xliff: bool = True,
    bar: Any = None,
) -> dict[str, Data]:
    """The unit map of ``items``: ids in order of first appearance, repeats merged.

    A unit whose id is already in the map merges into the stored unit (``_merge_data``);
    with ``merge_xliff`` a unit that carries the XLIFF identity of an earlier unit merges
    into the first such unit that accepts it, and its own id stays out of the map. With
    ``progress`` a bar described ``desc`` counts the units (``bar``, when the caller has
    opened it already). The bar and then the source are closed whether the collection ends
    or fails; an error of either close propagates.
    """
    iterator = iter(items)
    if not progress:
        bar = None
    elif bar is None:
        bar = _options._progress_bar(desc)
    try:
        return _native.collect_items(iterator, bar, merge_xliff)
    finally:
        try:
            if bar is not None:
                bar.close()
        finally:
            _close_iterator(iterator)


def _merge_data(existing: Data, incoming: Data) -> None:
    """Folds ``incoming`` into ``existing``: targets and extensions are written over; source,
    legacy target, tags and comments are taken only where ``existing`` has none."""
    _native.merge_data(existing, incoming)


def _xliff_merge_identity(data: Data) -> tuple[str, str, str] | None:
    """(resource, unit id[:segment id], source), or None without a unit id and resource index."""
    return _native.merge_identity(data)


def _can_merge_xliff_targets(existing: Data, incoming: Data) -> bool:
    """True when neither unit has a legacy target, one has targets, and no locale is shared."""
    return _native.can_merge_targets(existing, incoming)


def _base_structure(extractor: Any, parsed_data: dict[str, Data], **fields: Any) -> BaseStructure:
    return BaseStructure(
        source_locale=extractor.source_locale,
        target_locale=extractor.target_locale,
        data=parsed_data,
        **fields,
    )


def _build_pavix_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure:
    return _base_structure(
        extractor,
        parsed_data,
        target_locales=tuple(extractor.target_locales),
        format_version=extractor.format_version,
        export_origin=extractor.export_origin,
        export_timestamp=extractor.export_timestamp,
        source_language=extractor.source_language,
        target_language=extractor.target_language,
        target_languages=tuple(extractor.target_languages),
        extensions=dict(extractor.extensions),
    )


def _build_tabular_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure:
    return _base_structure(
        extractor,
        parsed_data,
        target_locales=tuple(extractor.target_locales),
        export_origin=extractor.export_origin,
        export_timestamp=extractor.export_timestamp,
        source_language=extractor.source_language,
        target_language=extractor.target_language,
        target_languages=tuple(extractor.target_languages),
        extensions=extractor.extensions,
    )


def _build_csv_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure:
    return _build_tabular_structure(extractor, parsed_data)


def _build_xlsx_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure:
    return _build_tabular_structure(extractor, parsed_data)


def _build_page_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure:
    return _base_structure(
        extractor,
        parsed_data,
        export_origin=extractor.export_origin,
        export_timestamp=extractor.export_timestamp,
        source_language=extractor.source_language,
        target_language=extractor.target_language,
        extensions=extractor.extensions,
    )


def _build_html_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure:
    return _build_page_structure(extractor, parsed_data)


def _build_idml_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure:
    return _build_page_structure(extractor, parsed_data)


def _build_json_i18n_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure:
    return _base_structure(
        extractor,
        parsed_data,
        target_locales=tuple(extractor.target_locales),
        export_origin=extractor.export_origin,
        source_language=extractor.source_language,
        target_language=extractor.target_language,
        target_languages=tuple(extractor.target_languages),
        extensions=extractor.extensions,
    )


def _nothing_to_close() -> None:
    """The source of a reader's items closes with the items themselves."""


def _streaming_structure(
    metadata: BaseStructure, items: Iterable[ExtractItem]
) -> StreamingStructure:
    """A stream of ``items`` with the ten metadata fields of ``metadata``, the same objects.
    The items can be read once: a second loop over them is refused instead of being empty."""
    return StreamingStructure(
        source_locale=metadata.source_locale,
        target_locale=metadata.target_locale,
        items=_parsers.PassThroughItems(iter(items), _nothing_to_close),
        target_locales=metadata.target_locales,
        format_version=metadata.format_version,
        export_origin=metadata.export_origin,
        export_timestamp=metadata.export_timestamp,
        source_language=metadata.source_language,
        target_language=metadata.target_language,
        target_languages=metadata.target_languages,
        extensions=metadata.extensions,
    )


def _prime_items(items: Iterator[ExtractItem]) -> Iterator[ExtractItem]:
    """Reads the first pair of ``items`` now; a sequence that yields it and then the rest.

    An ``items`` without pairs gives an empty iterator; an error of the first read propagates.
    """
    try:
        first = next(items)
    except StopIteration:
        return iter(())
    return _prepend_item(first, items)


def _prepend_item(first: ExtractItem, items: Iterable[ExtractItem]) -> Iterator[ExtractItem]:
    """``first``, then the pairs of ``items``; ``items`` is closed when the sequence ends,
    fails or is closed."""
    return _native.PrependedItems(first, iter(items))


def _iter_batches(items: Iterable[ExtractItem], batch_size: int) -> Iterator[TmxBatch]:
    """Lists of ``batch_size`` consecutive pairs (the last one shorter, never empty).

    A ``batch_size`` below 1 raises ValueError when the sequence is first advanced. The
    source is not closed.
    """
    _records.expect_at_least(batch_size, 1, "batch_size")
    iterator = iter(items)
    while batch := _native.take_batch(iterator, batch_size):
        yield batch


def _native_syntax_for_extensions(extensions: dict[str, str]) -> TagSyntax:
    """The markup of a document's texts, from the format named by its "input_format"."""
    input_format = _text_entry(extensions, "input_format", "")
    if input_format == "xliff":
        return _xliff_native_syntax(extensions)
    return _NATIVE_SYNTAX_BY_INPUT_FORMAT.get(input_format, TagSyntax.HTML)


def _xliff_native_syntax(extensions: dict[str, str]) -> TagSyntax:
    """XLIFF 2.1, 2.0 or 1.2 markup, by the prefix of the "xliff_version" entry ("1.2")."""
    version = _text_entry(extensions, "xliff_version", "1.2")
    if version.startswith("2.1"):
        return TagSyntax.XLIFF_21
    if version.startswith("2"):
        return TagSyntax.XLIFF_20
    return TagSyntax.XLIFF_12


def _text_entry(extensions: dict[str, str], key: str, default: str) -> str:
    value = extensions.get(key, default)
    if not isinstance(value, str):
        raise make_error(ErrorCode.extension_must_str_not, key, type(value).__name__)
    return value


def _project_data_dict(
    data: dict[str, Data], projection: ProjectionOptions, native_syntax: TagSyntax
) -> dict[str, Data]:
    """A new unit map of the units of ``data`` passed through the projection, in map order."""
    # Projected as one batch (the placeholder engine runs without the interpreter lock), then
    # collected natively (ids are unique here, so nothing merges).
    projected = _project_in_batches(iter(data.items()), projection, native_syntax)
    return _native.collect_items(projected, None, False)


def _project_materialized(
    document: BaseStructure, projection: ProjectionOptions, native_syntax: TagSyntax
) -> BaseStructure:
    """``document`` with its units replaced by their projection; every other field stays."""
    document.data = _project_data_dict(document.data, projection, native_syntax)
    return document
