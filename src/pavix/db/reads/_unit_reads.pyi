# Written from pavix/db/reads/_unit_reads.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Awaitable, Callable
from typing import Any, TypeAlias

from pavix.data.structure import BaseStructure, Data
from pavix.db.connection import Connection
from pavix.db.models import UnitWithChildren

__all__ = [
    "children_for_units",
    "fetch_unit_rows",
    "to_document",
    "to_multilingual_document",
    "unit",
]

FetchRows: TypeAlias = Callable[[str, tuple[Any, ...]], Awaitable[list[Any]]]
FetchChildren: TypeAlias = Callable[[list[Any], bool], Awaitable[list[UnitWithChildren]]]

async def children_for_units(
    units: list[Any], include_tags: bool, connection: Connection, pipeline: bool
) -> list[UnitWithChildren]: ...
async def fetch_unit_rows(reader: Any, statement: str, params: tuple[Any, ...]) -> list[Any]: ...
async def to_document(
    fetch_rows: FetchRows,
    fetch_children: FetchChildren,
    source_locale: str,
    target_locale: str,
    include_tags: bool,
) -> BaseStructure: ...
async def to_multilingual_document(
    fetch_rows: FetchRows,
    fetch_children: FetchChildren,
    source_locale: str,
    target_locales: tuple[str, ...],
    include_tags: bool,
) -> BaseStructure: ...
async def unit(
    fetch_rows: FetchRows,
    fetch_children: FetchChildren,
    unit_key: str,
    source_locale: str,
    target_locale: str,
    include_tags: bool,
) -> Data: ...
