# Written from pavix/db/load_turn.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = ["TurnTaken", "end_turn", "wait_for_turn"]

class TurnTaken(Exception):
    pass

async def end_turn(conn: Any) -> None: ...
async def wait_for_turn(pool: Any, statement: str, source_locale: str) -> Any: ...
