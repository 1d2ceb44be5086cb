"""The pool pair a memory handle owns: the writer's pool and the reader's. Its own module, below
the handle and its connection, so that both name it and neither imports the other for it."""

from dataclasses import dataclass

from psycopg_pool import AsyncConnectionPool

from pavix._reporting.logger import logger

__all__ = ["WriterReaderPool"]


@dataclass(slots=True, weakref_slot=True, eq=False)
class WriterReaderPool:
    """The writer pool and the reader pool; the reader is the writer when no reader server
    was named."""

    writer: AsyncConnectionPool
    reader: AsyncConnectionPool

    async def close(self) -> None:
        logger.debug("Closing database connection pools")
        await self.writer.close()
        if self.reader is not self.writer:
            await self.reader.close()
