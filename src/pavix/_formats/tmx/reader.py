"""The TMX reader: units of a TMX 1.4 file as (unit id, ``Data``) pairs.

Records come from the native reader 256 at a time. Simple units arrive as flat records;
complex units (inline codes, properties, notes, dates) carry their markup, which the core
extension parses and walks natively, one call per batch with the interpreter lock released
around the walks.
"""

from __future__ import annotations

import os
from collections.abc import Iterator
from typing import Any

from lxml import etree

from pavix._formats.tmx.base import TmxParser
from pavix._formats.tmx.markup import element_markup
from pavix._formats.tmx.models import TmxParseMode
from pavix._formats.tmx.props import TmxProps
from pavix._formats.tmx.tags import TmxTagParser
from pavix._public_home import public_home
from pavix._reading.extractor import ProjectingExtractor
from pavix._reading.native_gateway import open_native_reader, reader_checked_by_caller
from pavix._reading.projection import ProjectionOptions, _rendering_only
from pavix._types.content import TagSyntax
from pavix.data.structure import Comment, Data, Plural, TranslationStatus
from pavix.pavixcore import parsers as _parsers
from pavix.pavixcore import tmx as _engine

__all__ = ["ExtractItem", "TmxExtractor"]

ExtractItem = tuple[str, Data]

_ASYNC_BATCH_SIZE = 512
_NATIVE_BATCH_SIZE = 256

_NATIVE_STATUSES = {status.value: status for status in TranslationStatus}

# Header properties of catalogue-made files and the PO names they are also stored under.
_PO_HEADER_ALIASES = (
    ("property.x_po_metadata_json", "po_metadata_json"),
    ("property.x_po_header_translator_comments", "po_header_translator_comments"),
    ("property.x_po_header_extracted_comments", "po_header_extracted_comments"),
    ("property.x_po_header_flags", "po_header_flags"),
    ("property.x_po_header_previous", "po_header_previous"),
)


def _open_native_reader(
    path: str | os.PathLike[str],
    source_language: str | None,
    target_language: str | None,
    mode: str,
) -> Any:
    return open_native_reader(os.fspath(path), "tmx", source_language, target_language, mode)


def _open_checked_native_reader(
    path: str, source_language: str | None, target_language: str | None, mode: str
) -> Any:
    return reader_checked_by_caller(path, "tmx", source_language, target_language, mode)


class TmxExtractor(TmxParser, ProjectingExtractor):
    """Reads a TMX file through the native record reader."""

    native_syntax = TagSyntax.TMX_14
    async_batch_size = _ASYNC_BATCH_SIZE

    def __init__(
        self,
        filepath: str | os.PathLike[str],
        source_language: str | None = None,
        target_language: str | None = None,
        domain: str | None = None,
        parse_header: bool = True,
        mode: TmxParseMode = TmxParseMode.FULL,
    ) -> None:
        super().__init__(filepath, source_language, target_language, domain, parse_header)
        self.tag_parser = TmxTagParser()
        self.prop_parser = TmxProps()
        self.namespace = "{http://www.w3.org/XML/1998/namespace}"
        self.mode = TmxParseMode(mode)
        self._generated_id = 0
        self._native_reader: Any = None
        self._gettext_plural_roots: dict[str, tuple[str, Plural, dict[str, str]]] = {}
        self._arguments_checked = False

    @classmethod
    def _checked_by_caller(
        cls,
        filepath: str,
        source_language: str | None,
        target_language: str | None,
        domain: str | None,
        parse_header: bool,
        mode: TmxParseMode,
    ) -> TmxExtractor:
        """The extractor of a read whose public function has checked the path and the
        languages."""
        extractor = cls(filepath, source_language, target_language, domain, parse_header, mode)
        extractor._arguments_checked = True
        return extractor

    def _error_source(self) -> str | None:
        return os.fspath(self.filepath)

    def _raw_items(self) -> Iterator[ExtractItem]:
        return self._extract()

    def _extract(self) -> Iterator[ExtractItem]:
        """The file's pairs before projection, read lazily."""
        reader = self._ensure_native_reader()
        self._sync_native_metadata(reader)
        try:
            while True:
                records = reader.read_batch(_NATIVE_BATCH_SIZE)
                if not records:
                    break
                yield from self._converted(records)
        finally:
            try:
                reader.close()
            finally:
                self._sync_native_metadata(reader)

    def _converted(self, records: list, kept: list | None = None) -> Iterator[ExtractItem]:
        """The pairs of one batch of native records, before projection; those built are also
        added to ``kept`` when given."""
        done = 0
        while done < len(records):
            items = _engine.convert_records(self, records, done, False)
            if kept is not None:
                kept.extend(items)
            yield from items
            done += len(items)
            if done < len(records):
                # The record the batch stopped at raises its own error here.
                yield self._native_record(records[done])
                done += 1

    def _extract_projected(self, projection: ProjectionOptions) -> Iterator[ExtractItem]:
        """``extract`` with the keywords of ``projection``: the same pairs, in the same order,
        with the same errors. A batch of simple units comes from the native reader read,
        projected and built in one pass; a batch holding a complex unit goes through the
        full unit parser and the projection pair by pair."""
        # Placeholders may become inline codes; in a finished batch only those are rendered.
        rendering = _rendering_only(projection) if projection.include_tags else None
        return self._projected_batches(projection, rendering, self._native_syntax())

    def _projected_batches(
        self,
        options: ProjectionOptions,
        rendering: ProjectionOptions | None,
        native_syntax: TagSyntax,
    ) -> Iterator[ExtractItem]:
        reader = self._ensure_native_reader()
        self._sync_native_metadata(reader)
        source = self._error_source()
        try:
            while True:
                finished, batch = reader._read_units(_NATIVE_BATCH_SIZE, options, self.domain)
                if not batch:
                    break
                if finished and rendering is None:
                    yield from batch
                elif finished:
                    yield from _parsers.project_items(batch, rendering, native_syntax, source)
                else:
                    yield from self._projected_units(batch, options, native_syntax, source)
        finally:
            try:
                reader.close()
            finally:
                self._sync_native_metadata(reader)

    def _projected_units(
        self,
        records: list,
        options: ProjectionOptions,
        native_syntax: TagSyntax,
        source: str | None,
    ) -> Iterator[ExtractItem]:
        """The pairs of a batch for the full unit parser, projected. The projection builds
        new units: plural roots of the batch then follow them, so that a form of a later
        batch completes the root the consumer holds."""
        raw: list[ExtractItem] = []
        projected: list[ExtractItem] = []
        for pair in _parsers.project_items(
            self._converted(records, raw), options, native_syntax, source
        ):
            projected.append(pair)
            yield pair
        _engine.follow_replaced_roots(self._gettext_plural_roots, raw, projected)

    def _initialize_from_file(self) -> None:
        self._sync_native_metadata(self._ensure_native_reader())

    def _ensure_native_reader(self) -> Any:
        reader = self._native_reader
        if reader is not None and not reader.closed:
            return reader
        # Only a target the caller asked for selects the reader's target: a locale learned
        # from an earlier run would make this run read the units differently.
        requested_target = self.native_target if self._requested_target_language else ""
        opener = _open_checked_native_reader if self._arguments_checked else _open_native_reader
        self._native_reader = opener(
            os.fspath(self.filepath),
            self.native_source or None,
            requested_target or None,
            self.mode.value,
        )
        return self._native_reader

    def close(self) -> None:
        reader = self._native_reader
        if reader is not None and not reader.closed:
            reader.close()

    def _sync_native_metadata(self, reader: Any) -> None:
        if reader.source_locale is not None:
            self.source_locale = self.native_source = reader.source_locale
        if reader.source_language is not None:
            self.source_language = reader.source_language
        if reader.target_locale is not None:
            self.target_locale = self.native_target = reader.target_locale
        if reader.target_language is not None:
            self.target_language = reader.target_language
        self.target_locales = tuple(reader.target_locales)
        self.target_languages = tuple(reader.target_languages)
        if self._parse_header:
            self.export_origin = reader.export_origin
            self.export_timestamp = reader.export_timestamp
            self.extensions.update(reader.extensions)
            self._normalize_po_header_extensions()
        self.native_source_base = self._base_lang(self.native_source)
        self.native_target_base = self._base_lang(self.native_target)
        self._header_initialized = True

    def _native_record(self, record: tuple) -> ExtractItem:
        """The pair of one native record."""
        (item,) = _engine.convert_records(self, [record], 0, True)
        return item

    def _native_status(self, value: str) -> TranslationStatus:
        return _NATIVE_STATUSES.get(value, TranslationStatus.UNKNOWN)

    def extract_element(self, elem: etree._Element) -> ExtractItem:
        """One unit from a `tu` element."""
        return _engine.unit_from_markup(self, element_markup(elem))

    def _normalize_po_header_extensions(self) -> None:
        for key, alias in _PO_HEADER_ALIASES:
            value = self.extensions.get(key)
            if value is not None:
                self.extensions[alias] = value

    def _gettext_fields(
        self, element: etree._Element, unit_id: str, extensions: dict[str, str]
    ) -> tuple[Plural | None, list[Comment]]:
        """The PO fields of a catalogue-made unit into ``extensions``; (plural, PO comments)."""
        return _engine.gettext_from_markup(self, element_markup(element), unit_id, extensions)

    def _has_fuzzy_flag(self, extensions: dict[str, str]) -> bool:
        return _engine.has_fuzzy_flag(extensions)

    def _merge_po_comments(self, comments: list[Comment], structured: list[Comment]) -> None:
        if not structured:
            return
        texts = {comment.context for comment in structured}
        comments[:] = [comment for comment in comments if comment.context not in texts]
        comments.extend(structured)

    def _is_source_locale(self, lang: str) -> bool:
        if not lang:
            return False
        if self.source_locale:
            return lang == self.source_locale
        return self._cached_base_lang(lang) == self.native_source_base

    def _is_requested_target_locale(self, lang: str) -> bool:
        if not lang:
            return False
        if self.target_locale:
            return lang == self.target_locale
        return self._cached_base_lang(lang) == self.native_target_base

    def _register_target_locale(self, locale: str) -> None:
        if locale in self.target_locales:
            return
        self.target_locales = (*self.target_locales, locale)
        self.target_languages = (*self.target_languages, self._base_lang(locale))
        if len(self.target_locales) == 1:
            self.target_locale = locale
            self.target_language = self._base_lang(locale)
        else:
            self.target_locale = None
            self.target_language = None

    def _has_metadata_attrs(self, elem: etree._Element) -> bool:
        return any(
            elem.get(name) is not None
            for name in (
                "changedate",
                "creationid",
                "creationdate",
                "lastusagedate",
                "changeid",
                "usagecount",
            )
        )

    def _next_generated_unit_id(self) -> str:
        unit_id = f"auto_{self._generated_id}"
        self._generated_id += 1
        return unit_id


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.tmx.extraction", TmxExtractor)
