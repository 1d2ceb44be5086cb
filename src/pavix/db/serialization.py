"""The row codec of the translation memory: units into staged rows, stored rows into units.

A unit is stored once per target locale: one translation_units row with its tag, part and
comment rows. What has no column of its own travels in the unit row's extensions object under
the six reserved keys below.
"""

from __future__ import annotations

from collections.abc import Iterator
from typing import Any, Protocol, TypeAlias

from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.db.models import SerializedUnit, UnitWithChildren
from pavix.pavixcore import db as _db

__all__ = [
    "META_KEY",
    "NEXT_CONTEXT_KEY",
    "PLURAL_EXTENSIONS_KEY",
    "PLURAL_PRESENT_KEY",
    "PREVIOUS_CONTEXT_KEY",
    "TAG_ORIGINAL_TEXT_PRESENCE_KEY",
    "Structure",
    "deserialize_unit",
    "iter_serialized_units",
    "serialize_unit",
]

Structure: TypeAlias = BaseStructure | StreamingStructure

META_KEY = "_pavix_meta"
PLURAL_EXTENSIONS_KEY = "_pavix_plural_extensions"
PLURAL_PRESENT_KEY = "_pavix_plural_present"
PREVIOUS_CONTEXT_KEY = "_pavix_previous_context"
NEXT_CONTEXT_KEY = "_pavix_next_context"
TAG_ORIGINAL_TEXT_PRESENCE_KEY = "_pavix_tag_original_text_presence"


class _ClosableIterator(Protocol):
    def close(self) -> None: ...


# ---- writing -------------------------------------------------------------------------------


def serialize_unit(
    unit_key: str,
    data: Data,
    source_locale: str,
    target_locale: str,
    project: str = "",
    domain: str = "",
) -> SerializedUnit:
    """The staged rows of one unit for one target locale (its single target is used)."""
    return _db.serialize_unit(unit_key, data, source_locale, target_locale, project, domain)


def _iter_document(document: Structure) -> Any:
    if isinstance(document, BaseStructure):
        return document.data.items()
    return document.items


class _RowSequence:
    """The lazy walk of a document: one row set per unit and target locale, in order."""

    __slots__ = ("_document", "_project", "_domain", "_walk", "_finished")

    def __init__(self, document: Structure, project: str, domain: str) -> None:
        self._document = document
        self._project = project
        self._domain = domain
        self._walk: Iterator[SerializedUnit] | None = None
        self._finished = False

    def __iter__(self) -> _RowSequence:
        return self

    def __next__(self) -> SerializedUnit:
        if self._finished:
            raise StopIteration
        if self._walk is None:
            self._walk = self._rows()
        try:
            return next(self._walk)
        except BaseException:
            self._finished = True
            raise

    def close(self) -> None:
        self._finished = True
        if self._walk is not None:
            self._walk.close()

    def _rows(self) -> Iterator[SerializedUnit]:
        document = self._document
        source_locale = document.source_locale
        target_locale = document.target_locale or ""
        items = iter(_iter_document(document))
        try:
            for item in items:
                # One row set per target locale, made natively from the whole unit.
                yield from _db.serialize_document_unit(
                    item, source_locale, target_locale, self._project, self._domain
                )
        finally:
            close = getattr(items, "close", None)
            if close is not None:
                close()


def iter_serialized_units(
    document: Structure, *, project: str = "", domain: str = ""
) -> Iterator[SerializedUnit]:
    """A lazy sequence of the staged rows of a document; reads nothing yet. It offers
    close(), which ends it early and closes the document's item iterator."""
    if not isinstance(document, (BaseStructure, StreamingStructure)):
        raise TypeError(
            f"document must be BaseStructure or StreamingStructure, not {type(document).__name__}"
        )
    return _RowSequence(document, project, domain)


# ---- reading -------------------------------------------------------------------------------


def deserialize_unit(children: UnitWithChildren) -> tuple[str, Data]:
    """The unit key and the unit rebuilt from one stored row and its child rows."""
    return _db.deserialize_unit(children)


def _deserialize_units(batch: list[UnitWithChildren]) -> list[Any]:
    """The (key, unit) pairs of a batch in one native call; a unit that cannot be rebuilt is
    its exception in its place."""
    return _db.deserialize_units(batch)
