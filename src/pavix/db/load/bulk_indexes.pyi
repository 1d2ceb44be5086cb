# Written from pavix/db/load/bulk_indexes.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = [
    "BULK_LOAD_ROWS",
    "LOCK_WAIT",
    "analyse_loaded_tables",
    "drop_merge_unused_indexes",
    "memory_is_empty",
    "rebuild_merge_unused_indexes",
    "stored_rows",
]

BULK_LOAD_ROWS: int

LOCK_WAIT: str

async def analyse_loaded_tables(conn: Any, unit_table: str) -> None: ...
async def drop_merge_unused_indexes(conn: Any) -> bool: ...
async def memory_is_empty(conn: Any) -> bool: ...
async def rebuild_merge_unused_indexes(conn: Any) -> None: ...
async def stored_rows(conn: Any) -> float: ...
