"""The flat rows of a file's units: the one body of ``to_dict`` behind ``pavix.stream``,
``pavix.parse`` and their asynchronous twins, each of which has checked the arguments'
types already, and the opening of the file as a streamed document for them. Kept below those
modules, so that none of them imports another for it."""

from __future__ import annotations

import collections
import importlib
import os

from pavix._operations import form_name
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Iterator
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge
    from pavix._reading.projection import ProjectionOptions
    from pavix.data.interchange_types import DictField, StringMode, TranslationRow
    from pavix.data.structure import StreamingStructure

__all__ = ["row_bridge_checked_by_caller", "rows_checked_by_caller", "rows_of_file"]

# The rows an asynchronous ``to_dict`` hands to the event loop at a time.
_ROW_BATCH_SIZE = 256


# The placeholder options of a projection, passed on as the stream's keywords. A plain named
# tuple: the typing module's form of it would load that module with every public module.
_ProjectionOptions = collections.namedtuple(
    "_ProjectionOptions", ("runtime_placeholders", "inline_placeholders", "placeholder_syntaxes")
)


def rows_of_file(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: Any,
    strings: StringMode | str,
    runtime_placeholders: bool,
    inline_placeholders: bool,
    placeholder_syntaxes: Any,
) -> Iterator[TranslationRow]:
    """``pavix.data.dict_projection.iter_file_rows``: the placeholder options as one record."""
    options = _ProjectionOptions(runtime_placeholders, inline_placeholders, placeholder_syntaxes)
    return _file_rows(filepath, source_language, target_language, domain, fields, strings, options)


def rows_checked_by_caller(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: Any,
    strings: StringMode | str,
    runtime_placeholders: bool,
    inline_placeholders: bool,
    placeholder_syntaxes: Any,
) -> Iterator[TranslationRow]:
    """A lazy iterator of the flat rows of the file's units for a ``to_dict`` whose public
    function has checked its arguments: the fields and the string mode are made members now,
    the file is opened at the first row by the unchecked stream of its format, with the
    stream's projection but for the placeholder options."""
    from pavix._reading.projection import ProjectionOptions
    from pavix.data.dict_projection import normalize_fields, normalize_string_mode

    selected = normalize_fields(fields)
    mode = normalize_string_mode(strings)
    projection = ProjectionOptions(
        include_tags=False,
        tag_syntax=TagSyntax.NATIVE,
        unsupported_tags=UnsupportedTagPolicy.ERROR,
        runtime_placeholders=runtime_placeholders,
        inline_placeholders=inline_placeholders,
        placeholder_syntaxes=placeholder_syntaxes,
    )
    return _checked_file_rows(
        filepath, source_language, target_language, domain, selected, mode, projection
    )


def row_bridge_checked_by_caller(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: Any,
    strings: StringMode | str,
    runtime_placeholders: bool,
    inline_placeholders: bool,
    placeholder_syntaxes: Any,
) -> AsyncExtractionBridge[TranslationRow]:
    """The rows of ``rows_checked_by_caller`` for an event loop, produced on a worker thread;
    ``fields`` is copied now."""
    from pavix._reading import async_bridge

    fields = tuple(fields)

    def rows() -> Iterator[TranslationRow]:
        return rows_checked_by_caller(
            filepath,
            source_language,
            target_language,
            domain,
            fields,
            strings,
            runtime_placeholders,
            inline_placeholders,
            placeholder_syntaxes,
        )

    return async_bridge.AsyncExtractionBridge(rows, batch_size=_ROW_BATCH_SIZE)


def _open_streaming_document(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    options: _ProjectionOptions,
) -> StreamingStructure:
    from pavix.format_detection import detect_format

    detected = str(detect_format(filepath))
    return _package_stream(os.fspath(filepath), detected, source_language, domain, options)


def _package_stream(
    path: str, detected: str, source_language: str, domain: str, options: _ProjectionOptions
) -> StreamingStructure:
    """The stream of the file by the package's function of its format, which checks the
    options."""
    from pavix.data.structure import StreamingStructure
    from pavix.pavixcore import records

    keywords: dict[str, Any] = options._asdict()
    if detected == "tmx":
        keywords.update(
            source_language=source_language or None,
            target_language=None,
            domain=domain or None,
        )
    # Looked up by its public path at each call, so a module standing in for the import
    # pipeline in sys.modules serves.
    stream = getattr(importlib.import_module("pavix.importers"), form_name(detected, "stream"))
    document = stream(path, **keywords)
    records.expect(document, StreamingStructure, "pavix.data.structure.StreamingStructure")
    return document


def _open_checked_stream(
    filepath: str | os.PathLike[str],
    source_language: str,
    domain: str,
    projection: ProjectionOptions,
) -> StreamingStructure:
    """The stream of the file for a caller that has checked every argument: the unchecked
    stream function of its format, by name with the defaults of the format's row (a memory's
    source language and domain those of the rows)."""
    from pavix.importers._dispatch import read_detected

    memory = {"source_language": source_language or None, "domain": domain or None}
    return read_detected("stream", os.fspath(filepath), projection, {"tmx": memory})


def _file_rows(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: tuple[DictField, ...],
    strings: StringMode,
    options: _ProjectionOptions,
) -> Iterator[TranslationRow]:
    document = _open_streaming_document(filepath, source_language, target_language, domain, options)
    yield from _document_rows(document, source_language, target_language, domain, fields, strings)


def _checked_file_rows(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: tuple[DictField, ...],
    strings: StringMode,
    projection: ProjectionOptions,
) -> Iterator[TranslationRow]:
    document = _open_checked_stream(filepath, source_language, domain, projection)
    yield from _document_rows(document, source_language, target_language, domain, fields, strings)


def _document_rows(
    document: StreamingStructure,
    source_language: str,
    target_language: str,
    domain: str,
    fields: tuple[DictField, ...],
    strings: StringMode,
) -> Iterator[TranslationRow]:
    from pavix.data.dict_projection import _structure_rows

    rows = _structure_rows(document, source_language, target_language, domain, fields, strings)
    try:
        yield from rows
    finally:
        rows.close()
