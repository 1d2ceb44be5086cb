"""The shape every reader of an input format shares: ``extract`` and ``extract_async``.

A reader is built on one input file and hands out its units as (unit id, ``Data``) pairs,
in document order, passed through the projection; it exposes the document metadata it has
read as attributes named like the ``BaseStructure`` fields they feed, final once its stream
has been consumed. A reader derives from ``ProjectingExtractor`` and supplies its raw stream.
"""

from __future__ import annotations

from collections.abc import Iterator

from pavix._reading.projection import (
    PlaceholderSyntaxes,
    ProjectionOptions,
    _projection_options,
)
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import Data
from pavix.pavixcore import parsers as _engine

TYPE_CHECKING = False
if TYPE_CHECKING:
    from pavix._reading.async_bridge import AsyncExtractionBridge

ExtractItem = tuple[str, Data]


class ProjectingExtractor:
    """Base of the readers whose units pass through the projection.

    A reader sets ``native_syntax`` (the markup the format writes inline codes in; override
    ``_native_syntax`` when only its set-up tells), sets ``async_batch_size`` when its
    asynchronous batches differ from the bridge's default, and implements ``_raw_items``:
    its lazy stream of pairs. Set-up that belongs to the call (opening a native reader) may
    happen in ``_raw_items`` itself; the reading must wait for the first pair.
    """

    native_syntax: TagSyntax
    async_batch_size: int | None = None

    def _raw_items(self) -> Iterator[ExtractItem]:
        raise NotImplementedError

    def _native_syntax(self) -> TagSyntax:
        return self.native_syntax

    def _error_source(self) -> str | None:
        """The file named, with the unit, beside an error of a unit's projection; None: no note."""
        return None

    def _extract_with(self, projection: ProjectionOptions) -> Iterator[ExtractItem]:
        """``extract`` with the options of ``projection`` (a record checked when it was
        made): the one entry the importers call. A reader whose road differs overrides
        this, not ``extract``."""
        items = self._raw_items()
        native_syntax = self._native_syntax()
        return _engine.project_items(items, projection, native_syntax, self._error_source())

    def _extract_async_with(
        self, projection: ProjectionOptions
    ) -> AsyncExtractionBridge[ExtractItem]:
        """``extract_async`` with the options of ``projection``."""

        # The bridge loads with the first asynchronous read: an eager one does without it.
        from pavix._reading.async_bridge import AsyncExtractionBridge

        def extraction() -> Iterator[ExtractItem]:
            return self._extract_with(projection)

        if self.async_batch_size is None:
            return AsyncExtractionBridge(extraction)
        return AsyncExtractionBridge(extraction, batch_size=self.async_batch_size)

    # Made from the rows by scripts/generate_operations.py; edit the rows or this call:
    # [
    #     {
    #         **_operations.READER_METHODS[0],
    #         "body": made.projection_call("self._extract_with"),
    #     },
    #     {
    #         **_operations.READER_METHODS[1],
    #         "body": made.projection_call("self._extract_async_with"),
    #     },
    # ]
    def extract(
        self,
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: PlaceholderSyntaxes = None,
    ) -> Iterator[ExtractItem]:
        """The file's pairs, lazily, projected as the keywords ask."""
        return self._extract_with(
            _projection_options(
                include_tags=include_tags,
                tag_syntax=tag_syntax,
                unsupported_tags=unsupported_tags,
                runtime_placeholders=runtime_placeholders,
                inline_placeholders=inline_placeholders,
                placeholder_syntaxes=placeholder_syntaxes,
            )
        )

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
        """A bridge whose worker threads run ``extract`` with these keywords; reads nothing."""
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


# extract and extract_async: the options record made from the keywords, then the entry the
# importers call with a record of their own.
