# Written from pavix/db/calls/owner_process.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = ["foreign", "note_maker", "refuse_if_foreign"]

def foreign(pools: Any) -> bool: ...
def note_maker(pools: Any) -> None: ...
def refuse_if_foreign(pools: Any) -> None: ...
