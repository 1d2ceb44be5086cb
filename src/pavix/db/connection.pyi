# Written from pavix/db/connection.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Awaitable, Callable
from typing import Any, TypeAlias

from psycopg import AsyncConnection

from pavix.db.operations import TranslationMemory
from pavix.db.pools.pool_pair import WriterReaderPool as WriterReaderPool

__all__ = ["Connection", "PasswordFactory", "WriterReaderPool", "connect", "connect_sync"]

PasswordFactory: TypeAlias = Callable[[], str]
Connection: TypeAlias = AsyncConnection[tuple[Any, ...]]

def connect(
    uri: str,
    *,
    reader_uri: str | None = None,
    pool_size: int = 4,
    min_size: int = 2,
    password: str | None = None,
    password_factory: PasswordFactory | None = None,
    ssl: bool = False,
    pipeline: bool = True,
    timeout: float = 30.0,
) -> Awaitable[TranslationMemory]: ...
def connect_sync(
    uri: str,
    *,
    reader_uri: str | None = None,
    pool_size: int = 4,
    min_size: int = 2,
    password: str | None = None,
    password_factory: PasswordFactory | None = None,
    ssl: bool = False,
    pipeline: bool = True,
    timeout: float = 30.0,
) -> TranslationMemory: ...
