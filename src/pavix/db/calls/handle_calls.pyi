# Written from pavix/db/calls/handle_calls.py by scripts/generate_stubs.py.
# Do not edit.

from _asyncio import Future
from asyncio.events import AbstractEventLoop
from collections.abc import Awaitable, Callable
from typing import Any, TypeVar
from weakref import ReferenceType, WeakKeyDictionary

from pavix.db.calls.loop_thread import LoopThread

__all__ = [
    "CLOSINGS",
    "HOME_LOOPS",
    "SYNC_LOOPS",
    "awaited",
    "close_ended",
    "close_once_calls_end",
    "close_pools_of_a_closed_loop",
    "home_loop",
    "pools_bound_to_another_loop",
    "quietly",
    "refuse_inside_a_running_loop",
    "run_blocking",
    "served",
    "sync_loop",
]

_T = TypeVar("_T")

CLOSINGS: set[Future[None]]

HOME_LOOPS: WeakKeyDictionary[Any, ReferenceType[AbstractEventLoop]]

SYNC_LOOPS: WeakKeyDictionary[Any, LoopThread]

async def awaited(awaitable: Awaitable[_T]) -> _T: ...
def close_ended(closing: Future[None]) -> None: ...
async def close_once_calls_end(gate: Any, pools: Any) -> None: ...
async def close_pools_of_a_closed_loop(pools: Any) -> None: ...
def home_loop(pools: Any) -> AbstractEventLoop | None: ...
def pools_bound_to_another_loop(pools: Any) -> bool: ...
async def quietly(awaitable: Awaitable[_T]) -> _T: ...
def refuse_inside_a_running_loop() -> None: ...
def run_blocking(memory: Any, operation: Callable[[], Awaitable[_T]]) -> _T: ...
async def served(memory: Any, awaitable: Awaitable[_T]) -> _T: ...
def sync_loop(pools: Any) -> LoopThread | None: ...
