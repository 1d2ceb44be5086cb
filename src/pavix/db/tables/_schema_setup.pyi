# Written from pavix/db/tables/_schema_setup.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Awaitable, Callable
from typing import Any

__all__ = ["set_up"]

async def set_up(
    writer: Any,
    partitioned: bool,
    note_layout: Callable[[bool], None],
    reindex: Callable[..., Awaitable[int]],
) -> None: ...
