"""``HtmlExtractor``: the translatable texts of an HTML page read into units.

Block elements (paragraphs, headings, list items, cells, ...) become units, their inline
elements inline codes; the head's description and keywords and the alternative texts of
images become units of their own. The page is read in one streaming pass by the native
reader, which keeps units waiting for their place in the output in a spool (in memory up to a
budget, on disk past it), so a page of any size is read in bounded memory.
"""

from __future__ import annotations

from collections.abc import Iterator
from typing import Any, Protocol

from pavix._public_home import public_home
from pavix._reading.extractor import ExtractItem, ProjectingExtractor
from pavix._reading.projection import (
    ProjectionOptions,
    _rendering_only,
)
from pavix._reporting.table import ErrorCode, error_text
from pavix._types.content import TagSyntax
from pavix.data.structure import Data
from pavix.pavixcore import page_readers as _native
from pavix.pavixcore import parsers as _engine
from pavix.pavixcore import records as _records

__all__ = ["HtmlExtractor", "ReadableHtml"]

RawExtractItem = ExtractItem

# The size the pending-unit spool of one pass may reach.
_MAX_SPOOL_BYTES = _native.MAX_SPOOL_BYTES


class ReadableHtml(Protocol):
    """A binary stream: `read(size)` hands out up to `size` bytes, none at the end."""

    def read(self, size: int, /) -> bytes: ...


class HtmlExtractor(ProjectingExtractor):
    """Reads an HTML page (a path, or a binary stream) into (unit id, ``Data``) pairs."""

    native_syntax = TagSyntax.HTML

    def __init__(
        self,
        filepath: str | ReadableHtml,
        source_locale: str = "",
        target_locale: str | None = None,
    ) -> None:
        _records.expect(source_locale, str, "str")
        _records.expect(target_locale, (str, type(None)), "str or None")
        self._set_up(filepath, source_locale, target_locale)

    @classmethod
    def _checked_by_caller(
        cls, filepath: str | ReadableHtml, source_locale: str, target_locale: str | None
    ) -> HtmlExtractor:
        """The extractor of a read whose public function has checked the locales."""
        extractor = cls.__new__(cls)
        extractor._set_up(filepath, source_locale, target_locale)
        return extractor

    def _set_up(
        self, filepath: str | ReadableHtml, source_locale: str, target_locale: str | None
    ) -> None:
        self.filepath = filepath
        self.source_locale = source_locale
        self.target_locale = target_locale
        self.source_language: str | None = None
        self.target_language: str | None = None
        self.export_origin = ""
        self.export_timestamp = ""
        name = filepath if isinstance(filepath, str) else "<stream>"
        self.extensions = {"input_format": "html", "source_file": name, "source_html": name}

    def _raw_items(self) -> Iterator[ExtractItem]:
        return self._extract()

    def _report_unoffered(self, characters: int, runs: int) -> None:
        """Called by the native read once the page has ended with visible text no unit offers:
        a page is not read as if it were whole without a word."""
        # The package logger (and the logging module) load with the first warning.
        from pavix._reporting.logger import logger

        name = self.filepath if isinstance(self.filepath, str) else "<stream>"
        logger.warning(error_text(ErrorCode.html_text_unoffered, name, characters, runs))

    def _extract(self) -> Iterator[RawExtractItem]:
        """The raw pairs, before projection; nothing is read before the first request."""
        return _native.PageUnitStream(self)

    def _extract_with(self, projection: ProjectionOptions) -> Iterator[ExtractItem]:
        """The page's pairs, lazily, projected as ``projection`` asks.

        The native reader projects the placeholders of each unit before it builds the unit's
        ``Data``, so a unit is built once; the projection pass that follows only renders the
        inline codes, when ``include_tags`` asks for it.
        """
        rendering = _rendering_only(projection)
        items = _native.PageUnitStream(self, projection)
        return _engine.project_items(items, rendering, self.native_syntax, self._error_source())

    def materialize(self, projection: ProjectionOptions, bar: Any = None) -> dict[str, Data]:
        """The whole page's unit map, read, projected and built natively in batches, as
        collecting ``extract`` with ``projection`` gives it; ``bar`` is advanced by each."""
        return _native.materialize_page(self, projection, self.native_syntax, bar)


_ReadableHtml = ReadableHtml

# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.html.extraction", HtmlExtractor, ReadableHtml)
