# Written from pavix/db/stored_version.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = ["read_as_lent", "refusal", "undefined_table"]

async def read_as_lent(conn: Any) -> None: ...
def refusal(pool: Any, conn: Any) -> Exception | None: ...
def undefined_table(error: BaseException) -> bool: ...
