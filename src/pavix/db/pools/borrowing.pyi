# Written from pavix/db/pools/borrowing.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import AsyncIterator, Awaitable, Callable
from typing import Any, TypeVar

__all__ = [
    "CONFLICTS",
    "ServerGone",
    "StaleConnection",
    "borrowed",
    "connect_seconds",
    "give_back",
    "lend",
    "probe_server",
    "reading",
    "server_answered",
    "server_fault",
    "server_words",
]

_T = TypeVar("_T")

CONFLICTS: tuple[type, ...]

class ServerGone(BaseException):
    def __init__(self, error: BaseException) -> None: ...

class StaleConnection(BaseException):
    pass

def borrowed(pool: Any, *, needs_memory: bool = True) -> AsyncIterator[Any]: ...
def connect_seconds(conninfo: str, timeout: float) -> int: ...
async def give_back(pool: Any, conn: Any) -> None: ...
async def lend(pool: Any, *, needs_memory: bool = True) -> Any: ...
async def probe_server(conninfo: str, timeout: float) -> None: ...
async def reading(pool: Any, body: Callable[[Any], Awaitable[_T]]) -> _T: ...
def server_answered(conn: Any, error: BaseException) -> bool: ...
async def server_fault(
    pool: Any, conn: Any, error: BaseException, *, needs_memory: bool = True
) -> Exception | None: ...
def server_words(error: BaseException) -> str: ...
