# Written from pavix/db/projection_record.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = ["may_record_syntaxes", "record_syntaxes", "recorded_syntaxes"]

async def may_record_syntaxes(conn: Any, source_locale: str) -> bool: ...
async def record_syntaxes(conn: Any, source_locale: str, syntaxes: list[str]) -> None: ...
async def recorded_syntaxes(conn: Any, source_locale: str) -> list[str] | None: ...
