# Written from pavix/db/loop_thread.py by scripts/generate_stubs.py.
# Do not edit.

from _asyncio import Future
from asyncio.events import AbstractEventLoop
from collections.abc import Awaitable
from typing import TypeVar

__all__ = ["LoopThread"]

_T = TypeVar("_T")

class LoopThread:
    def __init__(self) -> None: ...
    @property
    def loop(self) -> AbstractEventLoop: ...
    def run(self, awaitable: Awaitable[_T]) -> _T: ...
    def submit(self, awaitable: Awaitable[_T]) -> Future[_T]: ...
    def finish(self, closing: Awaitable[_T]) -> _T: ...
    def stop(self) -> None: ...
