"""The flat rows of a file's units: the one body of ``to_dict`` behind ``pavix.stream``,
``pavix.parse`` and their asynchronous twins, each of which has checked the arguments'
types already, and the opening of the file as a streamed document for them. Kept below those
modules, so that none of them imports another for it."""

from __future__ import annotations

import collections
import importlib
import os

from pavix._operations import form_name

TYPE_CHECKING = False
if TYPE_CHECKING:
    from collections.abc import Iterator
    from typing import Any

    from pavix.data.interchange_types import DictField, StringMode, TranslationRow
    from pavix.data.structure import StreamingStructure

__all__ = ["file_rows", "rows_of_file"]


# The placeholder options of a projection, passed on as the stream's keywords. A plain named
# tuple: the typing module's form of it would load that module with every public module.
_ProjectionOptions = collections.namedtuple(
    "_ProjectionOptions", ("runtime_placeholders", "inline_placeholders", "placeholder_syntaxes")
)


def file_rows(filepath, source_language, target_language, domain, *, fields, strings, **options):
    """A lazy iterator of the flat rows of the file's units; the fields and the string mode
    are checked at the call, the file is opened at the first row."""
    # The row projection loads the import pipeline: it is imported by the first call, so
    # that importing a public module loads neither.
    from pavix.data.dict_projection import iter_file_rows, normalize_fields, normalize_string_mode

    selected = normalize_fields(fields)
    mode = normalize_string_mode(strings)
    return iter_file_rows(
        filepath, source_language, target_language, domain, selected, mode, **options
    )


def rows_of_file(arguments: dict[str, Any]) -> Iterator[TranslationRow]:
    """``pavix.data.dict_projection.iter_file_rows`` with its ``locals()``: the placeholder
    options as one record."""
    *file, runtime_placeholders, inline_placeholders, placeholder_syntaxes = arguments.values()
    options = _ProjectionOptions(runtime_placeholders, inline_placeholders, placeholder_syntaxes)
    return _file_rows(*file, options)


def _open_streaming_document(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    options: _ProjectionOptions,
) -> StreamingStructure:
    from pavix.data.structure import StreamingStructure
    from pavix.format_detection import detect_format
    from pavix.pavixcore import records

    path = os.fspath(filepath)
    detected = str(detect_format(filepath))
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


def _file_rows(
    filepath: str | os.PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: tuple[DictField, ...],
    strings: StringMode,
    options: _ProjectionOptions,
) -> Iterator[TranslationRow]:
    from pavix.data.dict_projection import _structure_rows

    document = _open_streaming_document(filepath, source_language, target_language, domain, options)
    rows = _structure_rows(document, source_language, target_language, domain, fields, strings)
    try:
        yield from rows
    finally:
        rows.close()
