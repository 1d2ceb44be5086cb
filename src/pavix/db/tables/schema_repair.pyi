# Written from pavix/db/tables/schema_repair.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = [
    "readable_version",
    "refuse_missing_columns",
    "restore_references",
    "version_to_migrate_from",
]

async def readable_version(cur: Any, stored: Any, pool_name: str) -> int: ...
async def refuse_missing_columns(cur: Any, pool_name: str, tables: tuple[str, ...]) -> None: ...
async def restore_references(cur: Any) -> None: ...
async def version_to_migrate_from(cur: Any, stored: int, partitioned: bool) -> int: ...
