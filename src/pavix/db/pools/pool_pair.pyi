# Written from pavix/db/pools/pool_pair.py by scripts/generate_stubs.py.
# Do not edit.

from dataclasses import dataclass

from psycopg_pool.pool_async import AsyncConnectionPool

__all__ = ["WriterReaderPool", "close_pool_pair"]

@dataclass
class WriterReaderPool:
    writer: AsyncConnectionPool
    reader: AsyncConnectionPool
    async def close(self) -> None: ...

async def close_pool_pair(writer: AsyncConnectionPool, reader: AsyncConnectionPool) -> None: ...
