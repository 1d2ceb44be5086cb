"""``XliffExtractor``: XLIFF 1.2, 2.0 and 2.1 files read into translation units.

The native record reader streams the file; a simple unit arrives as flat texts, a complex one
as its own markup, which the core extension parses into a compact tree and reads there (XLIFF
1.2 ``trans-unit``s, XLIFF 2.x ``segment``s with their enclosing ``unit``): states, notes,
gettext contexts and plural groups, and inline codes. Records are mapped 256 at a time in
one native call; nothing per unit runs in the interpreter. The streams go further: a batch
of units the native reader can build comes read, projected and built in one pass.

Gettext plural forms (one unit per form) are grouped by a table from plural root id to the
root form's msgid, ``Plural`` and extension map: a later form completes its root in place,
so a consumer holding the root unit sees its plural variant filled in when the next form is
read.
"""

from __future__ import annotations

import os
from collections.abc import Iterator
from typing import Any

from lxml import etree

from pavix._formats.tmx.xml_utils import local_name
from pavix._formats.xliff.tags import XliffTagParser
from pavix._public_home import public_home
from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.extractor import (
    ExtractItem,
    ProjectingExtractor,
)
from pavix._reading.native_gateway import open_native_reader, reader_checked_by_caller
from pavix._reading.projection import (
    PlaceholderSyntaxes,
    ProjectionOptions,
    _projection_options,
    _rendering_only,
)
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import Comment, Data, Plural, TranslationStatus
from pavix.pavixcore import parsers as _engine
from pavix.pavixcore import records as _records
from pavix.pavixcore import xliff as _native

__all__ = ["ExtractItem", "XliffExtractor", "XliffFileContext"]

XliffFileContext = _records.build("pavix.parsers.xliff.extraction", globals(), "XliffFileContext")

_ASYNC_BATCH_SIZE = 64
_NATIVE_BATCH_SIZE = 256
_NATIVE_UNIT_NOTE_PREFIX = "__pavix_native_xliff_unit_note."
_NATIVE_STATUSES = {status.value: status for status in TranslationStatus}

_PluralRoots = dict[str, tuple[str, Plural, dict[str, str]]]


def _open_native_reader(path: str) -> Any:
    return open_native_reader(path, "xliff")


def _open_checked_native_reader(path: str) -> Any:
    return reader_checked_by_caller(path, "xliff", None, None, "full")


def _element_path(element: etree._Element, anchor: etree._Element) -> list[int]:
    """Positions among element siblings leading from ``anchor`` down to ``element``."""
    path: list[int] = []
    node = element
    while node is not anchor:
        parent = node.getparent()
        siblings = (child for child in parent.iterchildren() if isinstance(child.tag, str))
        path.append(next(i for i, child in enumerate(siblings) if child is node))
        node = parent
    path.reverse()
    return path


class XliffExtractor(ProjectingExtractor):
    """Reads an XLIFF file into (unit id, ``Data``) pairs through the native record reader."""

    async_batch_size = _ASYNC_BATCH_SIZE

    def __init__(self, filepath: str | os.PathLike[str]) -> None:
        self.filepath = filepath
        self.version = "1.2"
        self.source_locale: str | None = None
        self.target_locale: str | None = None
        self.source_language: str | None = None
        self.target_language: str | None = None
        self.target_locales: tuple[str, ...] = ()
        self.target_languages: tuple[str, ...] = ()
        self.export_origin = ""
        self.export_timestamp = ""
        self.extensions: dict[str, str] = {"input_format": "xliff"}
        self.tag_parser = XliffTagParser()
        self._initialized = False
        self._native_reader: Any = None
        self._gettext_plural_roots: _PluralRoots = {}
        self._path_checked = False

    @classmethod
    def _checked_by_caller(cls, filepath: str) -> XliffExtractor:
        """The extractor of a read whose public function has checked the path."""
        extractor = cls(filepath)
        extractor._path_checked = True
        return extractor

    # The extractor contract.

    def _extract_with(self, projection: ProjectionOptions) -> Iterator[ExtractItem]:
        """The file's pairs, lazily, projected as ``projection`` asks, through the unit
        stream."""
        options, rendering, native_syntax = self._projection_steps(projection)
        items = _native.UnitStream(self, options, native_syntax)
        return _engine.project_items(items, rendering, native_syntax, self._error_source())

    def _extract_projected(self, projection: ProjectionOptions) -> Iterator[ExtractItem]:
        """``extract`` with the keywords of ``projection``: the same pairs, in the same order,
        with the same errors. A batch of units the native reader can build comes from it
        read, projected and built in one pass; a batch holding a unit for the full unit
        parser goes through the unit stream. Both complete the same gettext plural roots."""
        options, rendering, native_syntax = self._projection_steps(projection)
        return _engine.project_items(
            self._projected_batches(options, native_syntax),
            rendering,
            native_syntax,
            self._error_source(),
        )

    def _projection_steps(
        self, projection: ProjectionOptions
    ) -> tuple[ProjectionOptions, ProjectionOptions, TagSyntax]:
        """Opens the file; (the options, the rendering step alone, the file's
        markup). The placeholders are projected batch by batch before any unit is handed
        out, so that a plural root replaced by its projected unit is still completed by a
        form of a later batch; inline codes are rendered in place after."""
        self._initialize_from_file()
        return projection, _rendering_only(projection), self._native_syntax()

    def _projected_batches(
        self, options: ProjectionOptions, native_syntax: TagSyntax
    ) -> Iterator[ExtractItem]:
        reader = self._ensure_native_reader()
        roots = self._gettext_plural_roots
        # The header of the catalogue the file was made from: its plural forms carry its rule.
        metadata = self.extensions.get("po_metadata_json")
        try:
            while True:
                finished, batch = reader._read_units(
                    _NATIVE_BATCH_SIZE, options, None, roots, metadata
                )
                if not batch:
                    break
                if finished:
                    yield from batch
                else:
                    yield from _native.UnitStream(self, options, native_syntax, batch)
        finally:
            try:
                reader.close()
            finally:
                self._sync_native_metadata(reader)

    def close(self) -> None:
        """Closes a native reader left open by a read stopped early; safe to repeat."""
        reader = self._native_reader
        if reader is not None and not reader.closed:
            reader.close()

    def _error_source(self) -> str | None:
        return os.fspath(self.filepath)

    def _raw_items(self) -> Iterator[ExtractItem]:
        # Called by ``extract`` once its keywords are checked: the file is opened and its
        # metadata read then, before the first unit is asked for.
        self._initialize_from_file()
        return self._extract()

    def _native_syntax(self) -> TagSyntax:
        if self.version.startswith("2.1"):
            return TagSyntax.XLIFF_21
        if self.version.startswith("2"):
            return TagSyntax.XLIFF_20
        return TagSyntax.XLIFF_12

    # Opening and metadata.

    def _initialize_from_file(self) -> None:
        if self._initialized:
            return
        reader = self._ensure_native_reader()
        try:
            self._sync_native_metadata(reader)
            self._read_po_header_extensions()
        except BaseException:
            # A file that fails this early is closed now, not when the extractor is freed.
            self.close()
            raise
        self._initialized = True

    def _ensure_native_reader(self) -> Any:
        reader = self._native_reader
        if reader is not None and not reader.closed:
            return reader
        path = os.fspath(self.filepath)
        if self._path_checked:
            reader = _open_checked_native_reader(path)
        else:
            reader = _open_native_reader(path)
        self._native_reader = reader
        return reader

    def _sync_native_metadata(self, reader: Any) -> None:
        self.version = reader.version
        self.extensions["xliff_version"] = self.version
        self.source_locale = reader.source_locale
        self.target_locale = reader.target_locale
        self.source_language = reader.source_language
        self.target_language = reader.target_language
        self.target_locales = tuple(reader.target_locales)
        self.target_languages = tuple(reader.target_languages)
        self.export_origin = reader.export_origin
        self.export_timestamp = reader.export_timestamp
        self.extensions.update(reader.extensions)

    def _read_po_header_extensions(self) -> None:
        self.extensions.update(_native.read_po_header_notes(os.fspath(self.filepath)))

    # Records.

    def _extract(self) -> Iterator[ExtractItem]:
        return _native.UnitStream(self)

    def _native_record(self, record: tuple) -> ExtractItem:
        return _native.map_record(self, record)

    def _native_unit_comments(self, extensions: dict[str, str]) -> list[Comment]:
        return _native.native_unit_comments(extensions)

    def _native_status(self, value: str) -> TranslationStatus:
        return _native.native_status(value)

    def _native_gettext_plural(
        self, unit_id: str, source: str, extensions: dict[str, str]
    ) -> Plural | None:
        return _native.native_gettext_plural(
            self._gettext_plural_roots, unit_id, source, extensions
        )

    # Units read from elements of a parsed document.

    def _parse_unit(self, element: etree._Element, context: Any) -> tuple[str, Data]:
        """A ``trans-unit`` element: its id and ``Data``."""
        parent = element.getparent()
        anchor = element if parent is None or local_name(parent.tag) != "group" else parent
        return self._parse_element(element, anchor, context, True)

    def _parse_v2_segment(self, element: etree._Element, context: Any) -> tuple[str, Data]:
        """A ``segment`` element with its enclosing ``unit``: the result id and ``Data``."""
        anchor = element
        for ancestor in element.iterancestors():
            if local_name(ancestor.tag) == "unit":
                anchor = ancestor
                break
        return self._parse_element(element, anchor, context, False)

    def _parse_element(
        self, element: etree._Element, anchor: etree._Element, context: Any, version_1: bool
    ) -> tuple[str, Data]:
        _records.expect(element, etree._Element, "lxml element")
        _records.expect(context, XliffFileContext, "XliffFileContext")
        markup = etree.tostring(anchor, encoding="utf-8", with_tail=False)
        return _native.parse_unit(self, markup, _element_path(element, anchor), context, version_1)

    def _has_fuzzy_flag(self, extensions: dict[str, str]) -> bool:
        return _native.has_fuzzy_flag(extensions)

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # [
    #     {
    #         **_operations.READER_METHODS[1],
    #         "doc": "A bridge whose worker opens and reads the file; nothing is opened before.",
    #         "body": made.projection_call("self._extract_async_with"),
    #     }
    # ]
    def extract_async(
        self,
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: PlaceholderSyntaxes = None,
    ) -> AsyncExtractionBridge[ExtractItem]:
        """A bridge whose worker opens and reads the file; nothing is opened before."""
        return self._extract_async_with(
            _projection_options(
                include_tags=include_tags,
                tag_syntax=tag_syntax,
                unsupported_tags=unsupported_tags,
                runtime_placeholders=runtime_placeholders,
                inline_placeholders=inline_placeholders,
                placeholder_syntaxes=placeholder_syntaxes,
            )
        )

    # End of the functions made from the rows.


# extract_async as every reader has it, with what it does for an XLIFF file said.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.xliff.extraction", XliffExtractor)
