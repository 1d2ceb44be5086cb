"""The flat rows of a file's units: the one body of ``to_dict`` behind ``pavix.stream``,
``pavix.parse`` and their asynchronous twins and of
``pavix.data.dict_projection.iter_file_rows``, each of which has checked the arguments' types
by its row and hands the switches of the rows on as one ``RowOptions`` record. The file is
opened at the first row by the unchecked stream function of its detected format. Kept below
those modules, so that none of them imports another for it."""

from __future__ import annotations

import os

from pavix import _checking, _operation_records
from pavix._types.content import TagSyntax, UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Iterator
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge
    from pavix.data.interchange_types import DictField, StringMode, TranslationRow
    from pavix.data.structure import StreamingStructure

__all__ = ["RowOptions", "checks", "row_bridge", "rows"]

# The rows an asynchronous ``to_dict`` hands to the event loop at a time.
_ROW_BATCH_SIZE = 256


class RowOptions:
    """The switches of a file's rows as the public call was given them: the fields, the
    string mode and the placeholder options."""

    __slots__ = (
        "fields",
        "strings",
        "runtime_placeholders",
        "inline_placeholders",
        "placeholder_syntaxes",
    )
    fields: Any
    strings: StringMode | str
    runtime_placeholders: bool
    inline_placeholders: bool
    placeholder_syntaxes: Any

    def __init__(
        self,
        *,
        fields: Any,
        strings: StringMode | str,
        runtime_placeholders: bool,
        inline_placeholders: bool,
        placeholder_syntaxes: Any,
    ) -> None:
        self.fields = fields
        self.strings = strings
        self.runtime_placeholders = runtime_placeholders
        self.inline_placeholders = inline_placeholders
        self.placeholder_syntaxes = placeholder_syntaxes

    def with_fields(self, fields: Any) -> RowOptions:
        """These switches with ``fields`` in place of the fields."""
        return RowOptions(
            fields=fields,
            strings=self.strings,
            runtime_placeholders=self.runtime_placeholders,
            inline_placeholders=self.inline_placeholders,
            placeholder_syntaxes=self.placeholder_syntaxes,
        )


# The checker of ``pavix.data.dict_projection.iter_file_rows``, by its row.
checks = _checking.checkers([("iter_file_rows", "", "", _operation_records.FILE_ROWS)])


def rows(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    options: RowOptions,
) -> Iterator[TranslationRow]:
    """A lazy iterator of the flat rows of the file's units: the fields and the string mode
    are made members now (a wrong one fails at the call), the file is opened at the first
    row."""
    # Lazy: the public paths import this module; the model loads with the first call.
    from pavix._reading.projection import ProjectionOptions
    from pavix.data.dict_projection import normalize_fields, normalize_string_mode

    fields = normalize_fields(options.fields)
    strings = normalize_string_mode(options.strings)
    projection = ProjectionOptions(
        include_tags=False,
        tag_syntax=TagSyntax.NATIVE,
        unsupported_tags=UnsupportedTagPolicy.ERROR,
        runtime_placeholders=options.runtime_placeholders,
        inline_placeholders=options.inline_placeholders,
        placeholder_syntaxes=options.placeholder_syntaxes,
    )
    return _checked_file_rows(
        filepath, source_language, target_language, domain, fields, strings, projection
    )


def row_bridge(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    options: RowOptions,
) -> AsyncExtractionBridge[TranslationRow]:
    """The rows of ``rows`` for an event loop, produced on a worker thread: ``fields`` is
    copied now, the fields and the string mode are made members at the first row."""
    from pavix._reading import async_bridge  # lazy: only an awaitable read needs the bridge

    copied = options.with_fields(tuple(options.fields))

    def produce() -> Iterator[TranslationRow]:
        return rows(filepath, source_language, target_language, domain, copied)

    return async_bridge.AsyncExtractionBridge(produce, batch_size=_ROW_BATCH_SIZE)


def _open_checked_stream(
    filepath: str | os.PathLike[str],
    source_language: str,
    domain: str,
    projection: Any,
) -> StreamingStructure:
    """The stream of the file for a caller that has checked every argument: the unchecked
    stream function of its detected format, by name with the defaults of the format's row (a
    memory's source language and domain those of the rows)."""
    # Lazy: the import pipeline loads at the first row.
    from pavix.importers._dispatch import read_detected

    memory = {"source_language": source_language or None, "domain": domain or None}
    return read_detected("stream", os.fspath(filepath), projection, {"tmx": memory})


def _checked_file_rows(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: tuple[DictField, ...],
    strings: StringMode,
    projection: Any,
) -> Iterator[TranslationRow]:
    # Lazy: the public paths import this module; the model loads with the first row.
    from pavix.data.dict_projection import _structure_rows

    document = _open_checked_stream(filepath, source_language, domain, projection)
    selected = _structure_rows(document, source_language, target_language, domain, fields, strings)
    try:
        yield from selected
    finally:
        selected.close()
