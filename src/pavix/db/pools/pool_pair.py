"""The pool pair a memory handle owns: the writer's pool and the reader's. Its own module, below
the handle and its connection, so that both name it and neither imports the other for it."""

from dataclasses import dataclass

from psycopg_pool import AsyncConnectionPool

from pavix._reporting.logger import logger

__all__ = ["WriterReaderPool", "close_pool_pair"]


async def close_pool_pair(writer: AsyncConnectionPool, reader: AsyncConnectionPool) -> None:
    """Closes the writer pool, then the reader pool when it is another."""
    logger.debug("Closing database connection pools")
    await writer.close()
    if reader is not writer:
        await reader.close()


@dataclass(slots=True, weakref_slot=True, eq=False)
class WriterReaderPool:
    """The writer pool and the reader pool; the reader is the writer when no reader server
    was named."""

    writer: AsyncConnectionPool
    reader: AsyncConnectionPool

    async def close(self) -> None:
        await close_pool_pair(self.writer, self.reader)
