"""Targets per locale: which target of a unit belongs to a locale, copies of units carrying
one chosen target, and the split of a multi-target document into one document per locale
(in memory, or streamed through interchange spool files)."""

from __future__ import annotations

import contextlib
import tempfile
from collections.abc import Iterable, Iterator
from pathlib import Path
from types import EllipsisType
from typing import Protocol

from pavix import _nativeformat
from pavix._closing import close_iterator as _close_iterator
from pavix._output.atomic import raise_if_cancelled, reopenable_path
from pavix._reporting.table import ErrorCode, make_error
from pavix.data.structure import (
    AdjacentContext,
    BaseStructure,
    CodePart,
    Comment,
    Data,
    Meta,
    Origin,
    Plural,
    StreamingStructure,
    Tags,
    TargetData,
    TargetTags,
    TextPart,
    TranslationStatus,
)
from pavix.data.tag_types import TieData
from pavix.pavixcore import parsers as _parsers
from pavix.pavixcore import records as _records
from pavix.pavixcore import target_clone as _target_clone

__all__ = [
    "ExtractItem",
    "StreamingTargetSplit",
    "get_target",
    "has_targets",
    "select_target",
    "selected_target",
    "split_targets",
    "target_status",
    "target_text",
]

ExtractItem = tuple[str, Data]

_MAX_SPLIT_TARGET_LOCALES = 256
_MAX_DIRECT_SPLIT_TARGET_LOCALES = 32
_READ_BATCH = 256

_OPTIONAL_LOCALE = "str or None"
_DATA = "pavix.data.structure.Data"

# What a locale is trimmed of before the blank test.
_WHITE_SPACE = (
    "\t\n\x0b\x0c\r\x1c\x1d\x1e\x1f \x85\xa0\u1680"
    "\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a"
    "\u2028\u2029\u202f\u205f\u3000"
)


# ---------------------------------------------------------------------------------------
# Target selection


def has_targets(data: Data) -> bool:
    """True when the unit has a per-locale target or a legacy target (even an empty one)."""
    _records.expect(data, Data, _DATA)
    return bool(data.targets) or data.target is not None


def get_target(data: Data, locale: str) -> TargetData | None:
    """The entry of ``targets`` under exactly ``locale``; the legacy target is never read."""
    _records.expect(data, Data, _DATA)
    _records.expect(locale, str, "str")
    return data.targets.get(locale)


def selected_target(
    data: Data,
    locale: str | None,
    *,
    unit_id: str = "",
    document_locale: str | None | EllipsisType = ...,
) -> TargetData | None:
    """The target the writers' one rule picks for ``locale`` (None: no locale) in a document
    whose target locale is ``document_locale`` (by default ``locale`` itself): the entry of
    ``targets``, else the legacy target as a TargetData carrying the unit's status, else None.
    Two different translations for the locale that nothing tells apart raise ValueError
    naming ``unit_id``."""
    entry, text = _selected(data, locale, unit_id, document_locale)
    if entry is not None or text is None:
        return entry
    return TargetData(text=text, status=data.status)


def target_text(
    data: Data,
    locale: str | None,
    *,
    unit_id: str = "",
    document_locale: str | None | EllipsisType = ...,
) -> str | None:
    """The text of the translation the writers' one rule picks (see selected_target)."""
    return _selected(data, locale, unit_id, document_locale)[1]


def _written_text(
    data: Data,
    locale: str | None,
    *,
    unit_id: str = "",
    document_locale: str | None | EllipsisType = ...,
) -> str | None:
    """The text a writer puts in for the unit (see selected_target): a unit whose entries
    leave unsaid which one is the translation (several of the locale's language at other
    levels of detail, or several locales and no locale given) is refused naming ``unit_id``
    and the locales it holds, rather than written without one."""
    return _selected(data, locale, unit_id, document_locale, refuse=True)[1]


def target_status(data: Data, locale: str | None) -> TranslationStatus:
    """The selected target's status; the unit's own when the legacy target or nothing is
    selected."""
    entry, _text = _selected(data, locale, "", ...)
    return data.status if entry is None else entry.status


def _selected(
    data: Data,
    locale: str | None,
    unit_id: str,
    document_locale: str | None | EllipsisType,
    *,
    refuse: bool = False,
) -> tuple[TargetData | None, str | None]:
    _records.expect(data, Data, _DATA)
    _records.expect(locale, (str, type(None)), _OPTIONAL_LOCALE)
    _records.expect(unit_id, str, "str")
    if document_locale is ...:  # the document of the locale written
        document_locale = locale
    _records.expect(document_locale, (str, type(None)), _OPTIONAL_LOCALE)
    return _target_clone.selected_translation(data, locale, document_locale, unit_id, refuse)


# ---------------------------------------------------------------------------------------
# Locale lists


def _extend_unique(target: list[str], values: Iterable[str]) -> None:
    """Appends each non-empty value not yet in ``target``, in order: a locale spelled another
    way ("fr_fr" beside "fr-FR") is the one already there, as every writer reads it."""
    for value in values:
        if value and not any(_target_clone.same_locale(value, known) for known in target):
            target.append(value)


def _unique_locales(values: Iterable[str]) -> tuple[str, ...]:
    locales: list[str] = []
    _extend_unique(locales, values)
    return tuple(locales)


def _extend_with_units(locales: list[str], units: dict[str, Data], document_locale: str | None):
    """Appends the locales the units' targets carry (see ``_extend_with_unit``), read where
    the units keep them; what is no unit is left to the writer that meets it."""
    _target_clone.extend_units_locales(locales, units, document_locale)


def _extend_with_unit(locales: list[str], unit: Data, document_locale: str | None) -> None:
    """Appends the locales of the unit's targets not yet in ``locales``, as ``_extend_unique``
    does; one that is the document's own locale at another level of detail ("sl-SI" in a
    document in "sl") is that locale, unless the unit holds the document's locale too."""
    _target_clone.extend_unit_locales(locales, unit.targets, document_locale)


# ---------------------------------------------------------------------------------------
# Copies


def _clone_plural(value: Plural | None) -> Plural | None:
    if value is None:
        return None
    return Plural(
        variant=value.variant,
        count=value.count,
        category=value.category,
        extensions=dict(value.extensions),
    )


def _clone_meta(value: Meta) -> Meta:
    return Meta(
        usage_count=value.usage_count,
        last_used=value.last_used,
        first_used=value.first_used,
        created=value.created,
        updated=value.updated,
        max_length=value.max_length,
        min_length=value.min_length,
        extensions=dict(value.extensions),
    )


def _clone_origin(value: Origin | None) -> Origin | None:
    if value is None:
        return None
    return Origin(
        system=value.system,
        project=value.project,
        creator_id=value.creator_id,
        extensions=dict(value.extensions),
    )


def _clone_comments(values: list[Comment]) -> list[Comment]:
    return [
        Comment(
            context=comment.context,
            timestamp=comment.timestamp,
            origin=_clone_origin(comment.origin),
            context_key=comment.context_key,
            extensions=dict(comment.extensions),
        )
        for comment in values
    ]


def _clone_context(value: AdjacentContext | None) -> AdjacentContext | None:
    if value is None:
        return None
    return AdjacentContext(
        unit_id=value.unit_id,
        source=value.source,
        target=value.target,
        extensions=dict(value.extensions),
    )


def _clone_tag_map(values: dict[str, TieData]) -> dict[str, TieData]:
    return {
        key: TieData(
            id=code.id,
            type=code.type,
            attributes=dict(code.attributes),
            attribute_data=code.attribute_data,
            position=code.position,
            order=code.order,
            pair_id=code.pair_id,
            original_name=code.original_name,
            original_text=code.original_text,
        )
        for key, code in values.items()
    }


def _clone_parts(values: list[TextPart | CodePart]) -> list[TextPart | CodePart]:
    parts: list[TextPart | CodePart] = []
    for part in values:
        if type(part) is TextPart:
            parts.append(TextPart(part.value))
        else:
            _records.expect(part, CodePart, "union[pavix.data.tag_types.TextPart, CodePart]")
            parts.append(CodePart(part.ref))
    return parts


def _clone_tags(value: Tags | None) -> Tags | None:
    if value is None:
        return None
    return Tags(
        source_tag_map=_clone_tag_map(value.source_tag_map),
        target_tag_map=_clone_tag_map(value.target_tag_map),
        source_parts=_clone_parts(value.source_parts),
        target_parts=_clone_parts(value.target_parts),
    )


def _clone_target_tags(value: TargetTags | None) -> TargetTags | None:
    if value is None:
        return None
    return TargetTags(tag_map=_clone_tag_map(value.tag_map), parts=_clone_parts(value.parts))


def _merge_meta(base: Meta, target: Meta) -> Meta:
    """The target's values where set (zero and empty included), else the base's."""

    def pick(name: str) -> object:
        value = getattr(target, name)
        return getattr(base, name) if value is None else value

    extensions = dict(base.extensions)
    extensions.update(target.extensions)
    return Meta(
        usage_count=pick("usage_count"),
        last_used=pick("last_used"),
        first_used=pick("first_used"),
        created=pick("created"),
        updated=pick("updated"),
        max_length=pick("max_length"),
        min_length=pick("min_length"),
        extensions=extensions,
    )


def _set_target_tags(data: Data, value: TargetTags | None) -> None:
    """Replaces the target side of the unit's tags with a copy of ``value``."""
    copy = _clone_target_tags(value)
    if data.tags is None:
        if copy is not None:
            data.tags = Tags(target_tag_map=copy.tag_map, target_parts=copy.parts)
        return
    if copy is None:
        data.tags.target_tag_map = {}
        data.tags.target_parts = []
    else:
        data.tags.target_tag_map = copy.tag_map
        data.tags.target_parts = copy.parts


def _clear_target_tags(data: Data) -> None:
    if data.tags is not None:
        data.tags.target_tag_map = {}
        data.tags.target_parts = []


def _clone_for_target(unit: Data, selected: TargetData | None, *, keep_legacy: bool) -> Data:
    """A copy of ``unit`` with ``selected`` (or the kept legacy target) as its one target.

    A copy left with no target at all is NEW: the unit's own status describes the legacy
    target it no longer carries.
    """
    _records.expect(selected, (TargetData, type(None)), "pavix.data.structure.TargetData or None")
    copy = _target_clone.clone_for_target(unit, selected, keep_legacy)
    if copy is NotImplemented:
        return _clone_objects_for_target(unit, selected, keep_legacy=keep_legacy)
    return copy


def _clone_objects_for_target(
    unit: Data, selected: TargetData | None, *, keep_legacy: bool
) -> Data:
    """The copy made attribute by attribute, for units holding objects of other classes
    than the package's records (the native copy declines those)."""
    copy = Data(
        source=unit.source,
        target=unit.target if keep_legacy else None,
        targets={},
        plural=_clone_plural(unit.plural),
        tags=_clone_tags(unit.tags),
        meta=_clone_meta(unit.meta),
        status=unit.status,
        comments=_clone_comments(unit.comments),
        previous_context=_clone_context(unit.previous_context),
        next_context=_clone_context(unit.next_context),
        extensions=dict(unit.extensions),
    )
    if selected is None:
        if not keep_legacy:
            _clear_target_tags(copy)
            copy.status = TranslationStatus.NEW
        return copy
    copy.target = selected.text
    if selected.status is not TranslationStatus.UNKNOWN:
        copy.status = selected.status
    if selected.plural is not None:
        copy.plural = _clone_plural(selected.plural)
    copy.meta = _merge_meta(copy.meta, selected.meta)
    if selected.comments:
        copy.comments = _clone_comments(selected.comments)
    copy.extensions.update(selected.extensions)
    _set_target_tags(copy, selected.tags)
    return copy


def _project_unit(
    unit_id: str, unit: Data, locale: str, document_locale: str | None, include_missing: bool
) -> Data | None:
    """The unit's copy for ``locale``, or None when it is left out of that locale."""
    selected, text = _selected(unit, locale, unit_id, document_locale, refuse=True)
    keep_legacy = selected is None and text is not None
    if selected is None and not keep_legacy and not include_missing:
        return None
    return _clone_for_target(unit, selected, keep_legacy=keep_legacy)


# ---------------------------------------------------------------------------------------
# In-memory split


def _base_language(locale: str) -> str:
    return locale.replace("_", "-").split("-", 1)[0].lower()


def _validate_requested_locales(locales: tuple[str, ...]) -> None:
    _records.expect(locales, tuple, "tuple")
    for locale in locales:
        _records.expect(locale, str, "str")
        if not locale.strip(_WHITE_SPACE):
            raise make_error(ErrorCode.target_locales_cannot_contain_empty_value)


def _validate_locale_count(locales: tuple[str, ...] | list[str]) -> None:
    if len(locales) > _MAX_SPLIT_TARGET_LOCALES:
        raise make_error(ErrorCode.target_split_supports_at_most_locales, _MAX_SPLIT_TARGET_LOCALES)


def _document_target_locales(document: BaseStructure) -> tuple[str, ...]:
    locales: list[str] = []
    _extend_unique(locales, document.target_locales)
    if document.target_locale is not None:
        _extend_unique(locales, (document.target_locale,))
    _extend_with_units(locales, document.data, document.target_locale)
    return tuple(locales)


def _select_target(document: BaseStructure, locale: str, *, include_missing: bool) -> BaseStructure:
    _records.expect(document, BaseStructure, "pavix.data.structure.BaseStructure")
    _records.expect(locale, str, "str")
    document_locale = document.target_locale
    data = _target_clone.select_units(document.data, locale, document_locale, include_missing)
    if data is NotImplemented:
        data = {}
        for unit_id, unit in document.data.items():
            projected = _project_unit(unit_id, unit, locale, document_locale, include_missing)
            if projected is not None:
                data[unit_id] = projected
    language = _base_language(locale)
    return BaseStructure(
        source_locale=document.source_locale,
        target_locale=locale,
        data=data,
        target_locales=(locale,),
        format_version=document.format_version,
        export_origin=document.export_origin,
        export_timestamp=document.export_timestamp,
        source_language=document.source_language,
        target_language=language,
        target_languages=(language,),
        extensions=dict(document.extensions),
    )


def select_target(document: BaseStructure, locale: str) -> BaseStructure:
    """The document of one locale, units without a target for it included."""
    return _select_target(document, locale, include_missing=True)


def split_targets(
    document: BaseStructure, target_locales: tuple[str, ...] = (), *, include_missing: bool = True
) -> dict[str, BaseStructure]:
    """One single-target document per locale: the requested ones, else the document's."""
    _records.expect(document, BaseStructure, "pavix.data.structure.BaseStructure")
    _records.expect(include_missing, bool, "bool")
    _validate_requested_locales(target_locales)
    locales = _unique_locales(target_locales or _document_target_locales(document))
    _validate_locale_count(locales)
    return {
        locale: _select_target(document, locale, include_missing=include_missing)
        for locale in locales
    }


def locale_views(document: BaseStructure) -> dict[str, BaseStructure]:
    """One document per target locale of ``document`` (those ``split_targets`` gives), each
    holding the very units of ``document``, none copied: for a writer that picks each unit's
    translation for the document's locale by the writers' one rule as it writes."""
    locales = _unique_locales(_document_target_locales(document))
    _validate_locale_count(locales)
    return {
        locale: BaseStructure(
            source_locale=document.source_locale,
            target_locale=locale,
            data=document.data,
            target_locales=(locale,),
            format_version=document.format_version,
            export_origin=document.export_origin,
            export_timestamp=document.export_timestamp,
            source_language=document.source_language,
            target_language=_base_language(locale),
            target_languages=(_base_language(locale),),
            extensions=dict(document.extensions),
        )
        for locale in locales
    }


# ---------------------------------------------------------------------------------------
# Item sequences of the streaming split


class _ClosableIterator(Protocol):
    def __iter__(self) -> Iterator[ExtractItem]: ...
    def __next__(self) -> ExtractItem: ...
    def close(self) -> None: ...


class _SplitLifetime:
    """True exactly while the split that owns the spool files is open."""

    __slots__ = ("active",)

    def __init__(self) -> None:
        self.active = False


class _LazyPavixItems:
    """The units of one spool file, read afresh by every iteration while the split is open.

    A read that the split's closing cuts short raises instead of ending quietly, so that no
    writer takes a partial document for a whole one.
    """

    def __init__(self, path: Path, active: set, lifetime: _SplitLifetime) -> None:
        self._path = path
        self._active = active
        self._lifetime = lifetime

    def __iter__(self) -> Iterator[ExtractItem]:
        return self._iter_items()

    def _iter_items(self) -> Iterator[ExtractItem]:
        if not self._lifetime.active:
            raise FileNotFoundError(str(self._path))
        path = str(self._path)
        extraction = _parsers.opened_reader_pass(
            lambda: _nativeformat.PavixReader(path), _READ_BATCH, True
        )
        self._active.add(extraction)
        try:
            while True:
                if not self._lifetime.active:
                    raise make_error(ErrorCode.streaming_target_split_was_closed_while)
                try:
                    item = next(extraction)
                except StopIteration:
                    return
                yield item
        finally:
            extraction.close()
            self._active.discard(extraction)


class _NativeTargetItems:
    """The spooled source read back by the native reader, projected onto one locale."""

    def __init__(
        self,
        path: Path,
        locale: str,
        document_locale: str | None,
        include_missing: bool,
        cancellation: object,
    ) -> None:
        self._path = path
        self._locale = locale
        self._document_locale = document_locale
        self._include_missing = include_missing
        self._cancellation = cancellation

    def __iter__(self) -> Iterator[ExtractItem]:
        return self._iter_items()

    def _iter_items(self) -> Iterator[ExtractItem]:
        reader = _nativeformat.PavixReader(str(self._path))
        try:
            while True:
                raise_if_cancelled(self._cancellation)
                batch = reader.read_target_batch(
                    self._locale, self._document_locale, self._include_missing, _READ_BATCH
                )
                if not batch:
                    return
                yield from batch
        finally:
            reader.close()


def _discovering_items(
    items: Iterable[ExtractItem],
    locales: list[str],
    cancellation: object,
    document_locale: str | None = None,
) -> Iterator[ExtractItem]:
    """Hands the items on unchanged, collecting the target locales they carry in a document
    whose target locale is ``document_locale`` (see ``_extend_with_unit``); each is checked as
    the interchange writer checks what it is given."""
    iterator = iter(items)
    try:
        for item in iterator:
            raise_if_cancelled(cancellation)
            if type(item) is not tuple or len(item) != 2:
                _records.expect(item, (), "tuple[str, pavix.data.structure.Data]")
            _records.expect(item[0], str, "str")
            _records.expect(item[1], Data, "pavix.data.structure.Data")
            _extend_with_unit(locales, item[1], document_locale)
            _validate_locale_count(locales)
            yield item
    finally:
        _close_iterator(iterator)


# ---------------------------------------------------------------------------------------
# Streaming split


def _streaming_metadata(
    document: StreamingStructure,
    target_locale: str | None,
    items: Iterable[ExtractItem],
    target_locales: tuple[str, ...],
) -> StreamingStructure:
    language = None if target_locale is None else _base_language(target_locale)
    return StreamingStructure(
        source_locale=document.source_locale,
        target_locale=target_locale,
        items=items,
        target_locales=target_locales,
        format_version=document.format_version,
        export_origin=document.export_origin,
        export_timestamp=document.export_timestamp,
        source_language=document.source_language,
        target_language=language,
        target_languages=() if language is None else (language,),
        extensions=dict(document.extensions),
    )


def open_interchange_writer(output: str | int, header: StreamingStructure | BaseStructure):
    """The native interchange writer into `output` (a path, or the descriptor of a file the
    caller keeps) whose document block is the metadata of `header`; the interchange exporter
    and the spool files of streamed documents share it."""
    return _nativeformat.PavixWriter(
        output,
        header.source_locale,
        header.target_locale,
        header.target_locales,
        header.format_version,
        header.export_origin,
        header.export_timestamp,
        header.source_language,
        header.target_language,
        header.target_languages,
        header.extensions,
    )


def abort_quietly(writer) -> None:
    """Abandons the writer's output; the failure that led here is the one reported."""
    try:
        writer.abort()
    except BaseException:
        pass


def _write_spool(
    spool: int,
    document: StreamingStructure,
    cancellation: object,
    *,
    settle: bool = False,
    names: list[str] | None = None,
) -> None:
    """Writes the document's units (checked pairs) unchanged into one spool file; a set
    token raises AsyncExportCancelled, with the file abandoned. With ``settle`` each unit's two
    translations of a locale are settled by the writers' rule first: the file keeps no trace
    of which one was edited. ``names``: for units the document files under numbers, their
    own ids, the one of the unit drawn last at the end; a refusal names the unit by it."""
    writer = open_interchange_writer(spool, document)
    iterator = iter(document.items)
    try:
        try:
            for unit_id, unit in iterator:
                raise_if_cancelled(cancellation)
                if settle:
                    name = names[-1] if names else None
                    writer._write_settled(unit_id, unit, document.target_locale, name)
                else:
                    writer.write(unit_id, unit)
            raise_if_cancelled(cancellation)
            writer.close()
        except BaseException:
            abort_quietly(writer)
            raise
    finally:
        _close_iterator(iterator)


class StreamingTargetSplit:
    """Splits a streamed document into one streamed document per target locale.

    Entering spools the units into unnamed interchange files (a killed process leaves none
    behind) and returns the map of per-locale documents; leaving closes the files. The
    documents are readable, as often as wanted, only while the split is open.
    """

    def __init__(
        self,
        document: StreamingStructure,
        target_locales: tuple[str, ...] = (),
        *,
        include_missing: bool = True,
        _cancellation: object = None,
    ) -> None:
        _records.expect(document, StreamingStructure, "pavix.data.structure.StreamingStructure")
        _records.expect(include_missing, bool, "bool")
        _validate_requested_locales(target_locales)
        self._document = document
        self._requested_locales = _unique_locales(target_locales)
        self._include_missing = include_missing
        self._cancellation = _cancellation
        self._spool_files: contextlib.ExitStack | None = None
        self._documents: dict[str, StreamingStructure] = {}
        self._source_document: StreamingStructure | None = None
        self._active_iterators: set = set()
        self._lifetime = _SplitLifetime()
        self._consumed = False
        _validate_locale_count(self._requested_locales)

    def __enter__(self) -> dict[str, StreamingStructure]:
        if self._spool_files is not None:
            raise make_error(ErrorCode.streaming_target_split_already_open)
        if self._consumed:
            raise make_error(ErrorCode.streaming_target_split_cannot_reused)
        self._consumed = True
        self._spool_files = contextlib.ExitStack()
        self._lifetime.active = True
        try:
            documents = self._spool()
        except BaseException:
            self.close()
            raise
        self._documents = documents
        return documents

    def __exit__(self, exc_type, exc_value, traceback) -> None:
        self.close()

    def close(self) -> None:
        """Ends every read still open and closes the spool files."""
        self._lifetime.active = False
        try:
            for iterator in list(self._active_iterators):
                iterator.close()
        finally:
            self._active_iterators.clear()
            self._documents = {}
            self._source_document = None
            spools, self._spool_files = self._spool_files, None
            if spools is not None:
                spools.close()

    def _lazy(self, path: Path) -> _LazyPavixItems:
        return _LazyPavixItems(path, self._active_iterators, self._lifetime)

    def _new_spool_file(self) -> tuple[int, Path]:
        """An unnamed file, open while the split is, and a path that opens it again."""
        spools = self._spool_files
        if spools is None:
            raise make_error(ErrorCode.streaming_target_split_not_open)
        stream = spools.enter_context(tempfile.TemporaryFile())
        return stream.fileno(), Path(reopenable_path(stream))

    def _spool(self) -> dict[str, StreamingStructure]:
        if 0 < len(self._requested_locales) <= _MAX_DIRECT_SPLIT_TARGET_LOCALES:
            return self._spool_requested()
        document = self._document
        locales = list(self._requested_locales)
        _extend_unique(locales, document.target_locales)
        if document.target_locale is not None:
            _extend_unique(locales, (document.target_locale,))
        discovering = _discovering_items(
            document.items, locales, self._cancellation, document.target_locale
        )
        source = _streaming_metadata(
            document, document.target_locale, discovering, document.target_locales
        )
        source_file, source_path = self._new_spool_file()
        raise_if_cancelled(self._cancellation)
        _write_spool(source_file, source, self._cancellation, settle=True)
        self._source_document = _streaming_metadata(
            document, document.target_locale, self._lazy(source_path), document.target_locales
        )
        selected = self._requested_locales or tuple(locales)
        _validate_locale_count(selected)
        document_locale = document.target_locale
        documents = {}
        for locale in selected:
            spool, path = self._new_spool_file()
            items = _NativeTargetItems(
                source_path, locale, document_locale, self._include_missing, self._cancellation
            )
            projected = _streaming_metadata(document, locale, items, (locale,))
            raise_if_cancelled(self._cancellation)
            _write_spool(spool, projected, self._cancellation)
            documents[locale] = _streaming_metadata(document, locale, self._lazy(path), (locale,))
        return documents

    def _source_stream(self) -> StreamingStructure:
        if self._source_document is None:
            raise make_error(ErrorCode.streaming_target_split_has_no_spooled)
        return self._source_document

    def _spool_requested(self) -> dict[str, StreamingStructure]:
        """One pass over the source writing every requested locale's file at once."""
        document = self._document
        cancellation = self._cancellation
        document_locale = document.target_locale
        iterator = iter(document.items)
        writers: list[tuple[str, Path, object]] = []
        try:
            try:
                for locale in self._requested_locales:
                    header = _streaming_metadata(document, locale, (), (locale,))
                    spool, path = self._new_spool_file()
                    writer = open_interchange_writer(spool, header)
                    writers.append((locale, path, writer))
                for unit_id, unit in iterator:
                    raise_if_cancelled(cancellation)
                    for locale, _path, writer in writers:
                        # The copy onto the locale is made natively, by the rule of
                        # _project_unit, and written at once.
                        writer._write_projected(
                            unit_id, unit, locale, document_locale, self._include_missing
                        )
                for _locale, _path, writer in writers:
                    raise_if_cancelled(cancellation)
                    writer.close()
                raise_if_cancelled(cancellation)
            except BaseException:
                for _locale, _path, writer in writers:
                    abort_quietly(writer)
                raise
        finally:
            _close_iterator(iterator)
        return {
            locale: _streaming_metadata(document, locale, self._lazy(path), (locale,))
            for locale, path, _writer in writers
        }
