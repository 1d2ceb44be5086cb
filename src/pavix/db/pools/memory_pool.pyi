# Written from pavix/db/pools/memory_pool.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from psycopg_pool.pool_async import AsyncConnectionPool

__all__ = ["MemoryPool"]

class MemoryPool(AsyncConnectionPool):
    def __init__(self, conninfo: str, **settings: Any) -> None: ...
    async def probe(self) -> None: ...
