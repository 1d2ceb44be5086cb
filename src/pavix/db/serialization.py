"""The row codec of the translation memory: units into staged rows, stored rows into units.

A unit is stored once per target locale: one translation_units row with its tag, part and
comment rows. What has no column of its own travels in the unit row's extensions object under
the six reserved keys below.
"""

from __future__ import annotations

from collections.abc import Iterator
from typing import Any, Protocol, TypeAlias

from pavix._reporting.table import ErrorCode, make_error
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


def iter_serialized_units(
    document: Structure, *, project: str = "", domain: str = ""
) -> Iterator[SerializedUnit]:
    """A lazy sequence of the staged rows of a document; reads nothing yet. It offers
    close(), which ends it early and closes the document's item iterator."""
    if not isinstance(document, (BaseStructure, StreamingStructure)):
        raise make_error(ErrorCode.db_document_must_be_structure, type(document).__name__)
    # The walk is native: each step reads one unit and makes its row sets.
    return _db.RowSetWalk(document, project, domain)


# ---- reading -------------------------------------------------------------------------------


def deserialize_unit(children: UnitWithChildren) -> tuple[str, Data]:
    """The unit key and the unit rebuilt from one stored row and its child rows."""
    return _db.deserialize_unit(children)


def _deserialize_units(batch: list[UnitWithChildren]) -> list[Any]:
    """The (key, unit) pairs of a batch in one native call; a unit that cannot be rebuilt is
    its exception in its place."""
    return _db.deserialize_units(batch)
