# Written from pavix/db/load/projection_record.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = [
    "RECORD_QUERY",
    "may_record_syntaxes",
    "record_key",
    "record_syntaxes",
    "recorded_in",
    "recorded_syntaxes",
]

RECORD_QUERY: str

async def may_record_syntaxes(conn: Any, source_locale: str) -> bool: ...
def record_key(source_locale: str) -> str: ...
async def record_syntaxes(conn: Any, source_locale: str, syntaxes: list[str]) -> None: ...
def recorded_in(rows: list[Any]) -> list[str] | None: ...
async def recorded_syntaxes(conn: Any, source_locale: str) -> list[str] | None: ...
