"""The step every writer takes before it writes: placeholders that the import turned into
inline codes or tokens are turned back into text (resolved) or written out literally.

Units are projected one at a time while the writer draws them, so a streamed document of
any size passes through without being held.
"""

from __future__ import annotations

from collections.abc import Iterable, Iterator
from typing import Protocol

from pavix import placeholders
from pavix.data.structure import BaseStructure, Data, StreamingStructure, TargetData
from pavix.pavixcore import export_projection as _native
from pavix.pavixcore import records as _records

__all__ = ["prepare_export_data", "prepare_export_document"]

Structure = BaseStructure | StreamingStructure

_DOCUMENTS = "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"
_DATA = "pavix.data.structure.Data"


class _Closable(Protocol):
    def close(self) -> None: ...


def _has_tag_records(data: Data) -> bool:
    if data.tags is not None:
        return True
    for target in data.targets.values():
        _records.expect(target, TargetData, "pavix.data.structure.TargetData")
        if target.tags is not None:
            return True
    return False


def prepare_export_data(data: Data, *, resolve_placeholders: bool) -> Data:
    """``data`` itself when it has no tag records, else its resolved or literalized copy."""
    _records.expect(data, Data, _DATA)
    _records.expect(resolve_placeholders, bool, "bool")
    if not _has_tag_records(data):
        return data
    operation = placeholders.resolve_data if resolve_placeholders else placeholders.literalize_data
    projected = operation(data)
    _records.expect(projected, Data, _DATA)
    return projected


def _prepare_items(
    source_items: Iterable[tuple[str, Data]],
    *,
    resolve_placeholders: bool,
    file: str | None = None,
    keep_unplaced_codes: bool = False,
) -> Iterator[tuple[str, Data]]:
    """The source's pairs with their units projected, lazily; the source iterator is closed
    when the sequence ends, fails or is closed. A unit's error carries a note naming ``file``
    (the file the units were read from) and the unit, when ``file`` is given. With
    ``keep_unplaced_codes``, an edited text keeps the codes it has no token for."""
    _records.expect(resolve_placeholders, bool, "bool")
    return _native.ProjectedItems(source_items, resolve_placeholders, file, keep_unplaced_codes)


def prepare_export_document(
    document: Structure, *, resolve_placeholders: bool
) -> StreamingStructure:
    """A new streamed document over the projected units; nothing is read until drawn."""
    _records.expect(document, (BaseStructure, StreamingStructure), _DOCUMENTS)
    _records.expect(resolve_placeholders, bool, "bool")
    return prepare_document_checked_by_caller(document, resolve_placeholders)


def prepare_document_checked_by_caller(
    document: Structure,
    resolve_placeholders: bool,
    file: str | None = None,
    *,
    keep_unplaced_codes: bool = False,
) -> StreamingStructure:
    """``prepare_export_document`` of a document and switch the writer's call checked; a
    unit's error names ``file`` beside it when given. A file that keeps a document as it is
    held (``keep_unplaced_codes``) keeps the codes an edited text has no token for."""
    source = document.data.items() if type(document) is BaseStructure else document.items
    source_locale = document.source_locale
    target_locale = document.target_locale
    items = _prepare_items(
        source,
        resolve_placeholders=resolve_placeholders,
        file=file,
        keep_unplaced_codes=keep_unplaced_codes,
    )
    return StreamingStructure(
        source_locale=source_locale,
        target_locale=target_locale,
        items=items,
        target_locales=document.target_locales,
        format_version=document.format_version,
        export_origin=document.export_origin,
        export_timestamp=document.export_timestamp,
        source_language=document.source_language,
        target_language=document.target_language,
        target_languages=document.target_languages,
        extensions=dict(document.extensions),
    )
