# Written from pavix/db/load/partitions.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = ["ATTEMPT_LOCK_TIMEOUT", "LOCK_WAIT_SECONDS", "ensure_partition", "loads_writing"]

ATTEMPT_LOCK_TIMEOUT: str

LOCK_WAIT_SECONDS: float

async def ensure_partition(conn: Any, name: str, source_locale: str) -> None: ...
def loads_writing(*, shared: bool) -> str: ...
