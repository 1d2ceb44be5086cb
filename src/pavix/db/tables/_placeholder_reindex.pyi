# Written from pavix/db/tables/_placeholder_reindex.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

__all__ = ["DEFAULT_REINDEX_BATCH_BYTES", "reindex_placeholders"]

DEFAULT_REINDEX_BATCH_BYTES: int

async def reindex_placeholders(writer: Any, batch_size: int, max_batch_bytes: int) -> int: ...
