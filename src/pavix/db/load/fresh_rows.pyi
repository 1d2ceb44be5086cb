# Written from pavix/db/load/fresh_rows.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = [
    "LOOKUPS_BY_INDEX",
    "STORED_ROWS_PER_LOAD_ROW",
    "FreshRows",
    "copy_fresh_batch",
    "holds_no_rows",
    "split_by_stored_sources",
    "stored_source_keys",
]

LOOKUPS_BY_INDEX: str

STORED_ROWS_PER_LOAD_ROW: int

class FreshRows:
    def __init__(
        self, source_locale: str, in_use: bool, stored_rows: float = 0.0, total: int | None = None
    ) -> None: ...
    async def copy_new_rows(self, conn: Any, batch: list[Any]) -> tuple[list[Any], int]: ...

async def copy_fresh_batch(conn: Any, batch: list[Any]) -> bool: ...
async def holds_no_rows(conn: Any, source_locale: str) -> bool: ...
async def split_by_stored_sources(
    conn: Any, batch: list[Any], source_locale: str
) -> tuple[list[Any], list[Any]]: ...
async def stored_source_keys(conn: Any, source_locale: str) -> bytes: ...
