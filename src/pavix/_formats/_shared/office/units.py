"""The units of an office package as (unit id, unit) items: the built-in reader's records or
the worker's items, each linked to its neighbours of the same part, then projected."""

from __future__ import annotations

import os
from collections.abc import Iterable, Iterator
from pathlib import Path
from typing import Any, NamedTuple

from pavix._closing import close_iterator as _close_iterator
from pavix._reading.projection import ProjectionOptions, _project_items_with
from pavix._reporting.table import ErrorCode, make_error
from pavix._types.content import TagSyntax
from pavix.data.structure import AdjacentContext, Data
from pavix.pavixcore import office as _engine

ExtractItem = tuple[str, Data]
_NATIVE_SYNTAX = {"docx": TagSyntax.DOCX, "pptx": TagSyntax.PPTX}


class _OfficeUnit(NamedTuple):
    """One extracted unit with the part it comes from."""

    unit_id: str
    data: Data
    part: str
    paragraph_index: int


def _office_part(data: Data) -> str:
    part = data.extensions.get("office.part", "")
    if not isinstance(part, str):
        raise make_error(ErrorCode.office_part_must_str)
    return part


def _iter_extract_units(
    path: Path, file_format: str, fingerprint: str, options: Any
) -> Iterator[_OfficeUnit]:
    stream = _engine.UnitStream(os.fspath(path), file_format, fingerprint, options)
    try:
        yield from stream
    finally:
        stream.close()


def _with_adjacent_context(units: Iterable[_OfficeUnit | None]) -> Iterator[ExtractItem]:
    iterator = iter(units)
    try:
        previous = None
        current = _next_unit(iterator)
        while current is not None:
            following = _next_unit(iterator)
            if previous is not None and previous.part == current.part:
                current.data.previous_context = AdjacentContext(
                    previous.unit_id, previous.data.source
                )
            if following is not None and following.part == current.part:
                current.data.next_context = AdjacentContext(
                    following.unit_id, following.data.source
                )
            yield current.unit_id, current.data
            previous, current = current, following
    finally:
        _close_iterator(iterator)


def _next_unit(iterator: Iterator[Any]) -> _OfficeUnit | None:
    unit = next(iterator, None)
    if unit is not None and not isinstance(unit, _OfficeUnit):
        raise make_error(ErrorCode.office_units_must_officeunit_records)
    return unit


def _with_adjacent_context_items(
    items: Iterator[ExtractItem | None], fingerprint: str
) -> Iterator[ExtractItem]:
    try:
        previous = None
        current = _next_item(items)
        while current is not None:
            following = _next_item(items)
            unit_id, data = current
            fingerprint_now = data.extensions.setdefault("office.source_fingerprint", fingerprint)
            if not isinstance(fingerprint_now, str):
                raise make_error(ErrorCode.office_source_fingerprint_must_str)
            part = _office_part(data)
            if previous is not None and _office_part(previous[1]) == part:
                data.previous_context = AdjacentContext(previous[0], previous[1].source)
            if following is not None and _office_part(following[1]) == part:
                data.next_context = AdjacentContext(following[0], following[1].source)
            yield unit_id, data
            previous, current = current, following
    finally:
        _close_iterator(items)


def _next_item(iterator: Iterator[Any]) -> ExtractItem | None:
    item = next(iterator, None)
    if item is None:
        return None
    if not (
        isinstance(item, tuple)
        and len(item) == 2
        and isinstance(item[0], str)
        and isinstance(item[1], Data)
    ):
        raise make_error(ErrorCode.office_items_must_pairs_unit_id)
    return item


def _project_office_items(
    items: Iterable[ExtractItem], file_format: str, projection: ProjectionOptions
) -> Iterator[ExtractItem]:
    native_syntax = _NATIVE_SYNTAX.get(file_format)
    if native_syntax is None:
        raise make_error(ErrorCode.unsupported_office_format, str(file_format))
    return _project_items_with(items, projection, native_syntax)
