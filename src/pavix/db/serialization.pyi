# Written from pavix/db/serialization.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator
from typing import TypeAlias

from pavix.data.structure import BaseStructure, Data, StreamingStructure
from pavix.db.models import SerializedUnit, UnitWithChildren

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

META_KEY: str

NEXT_CONTEXT_KEY: str

PLURAL_EXTENSIONS_KEY: str

PLURAL_PRESENT_KEY: str

PREVIOUS_CONTEXT_KEY: str

TAG_ORIGINAL_TEXT_PRESENCE_KEY: str

def deserialize_unit(children: UnitWithChildren) -> tuple[str, Data]: ...
def iter_serialized_units(
    document: Structure, *, project: str = "", domain: str = ""
) -> Iterator[SerializedUnit]: ...
def serialize_unit(
    unit_key: str,
    data: Data,
    source_locale: str,
    target_locale: str,
    project: str = "",
    domain: str = "",
) -> SerializedUnit: ...
