# Written from pavix/db/tables/stored_version.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = [
    "check_refused",
    "found_version",
    "note_refused",
    "read_as_lent",
    "refusal",
    "undefined_table",
]

def check_refused(conn: Any) -> BaseException | None: ...
def found_version(conn: Any) -> int | None: ...
def note_refused(conn: Any, error: BaseException) -> None: ...
async def read_as_lent(conn: Any) -> None: ...
def refusal(pool: Any, conn: Any) -> Exception | None: ...
def undefined_table(error: BaseException) -> bool: ...
