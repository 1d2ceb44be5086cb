# Written from pavix/db/search/fuzzy_reads.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable
from typing import Any

from pavix.db.search.search_stages import FuzzyRead, Read

__all__ = [
    "MAX_LISTED_ROWS",
    "MIN_DENSE_ROWS",
    "SCAN_ROWS_PER_SIMILARITY",
    "FuzzyReads",
    "keyset_tail",
]

MAX_LISTED_ROWS: int

MIN_DENSE_ROWS: int

SCAN_ROWS_PER_SIMILARITY: int

class FuzzyReads:
    def __init__(self) -> None: ...
    def first_reads(self, reads: Iterable[FuzzyRead]) -> list[Read]: ...
    def take_first_reads(self, found: list[Any]) -> None: ...
    async def answer(self, conn: Any, reads: list[FuzzyRead]) -> list[list[Any]]: ...

def keyset_tail(row: Any) -> tuple[Any, ...]: ...
