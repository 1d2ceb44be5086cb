# Written from pavix/_reading/async_bridge.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Awaitable, Callable, Iterator
from types import GenericAlias
from typing import Any, Generic, Self, TypeVar, final

__all__ = ["AsyncExtractionBatch", "AsyncExtractionBridge"]

T = TypeVar("T")

@final
class AsyncExtractionBatch:
    items: list | None
    error: Any
    done: bool
    window_done: bool
    __match_args__ = ("items", "error", "done", "window_done")
    def __new__(
        cls,
        items: list | None = None,
        error: Any = None,
        done: bool = False,
        window_done: bool = False,
    ) -> Self: ...
    @classmethod
    def __class_getitem__(cls, item: Any, /) -> GenericAlias: ...

class AsyncExtractionBridge(Generic[T]):
    def __init__(
        self, iterator_factory: Callable[[], Iterator[T]], maxsize: int = 4, batch_size: int = 128
    ) -> None: ...
    @classmethod
    def from_batches(
        cls, batch_iterator_factory: Callable[[], Iterator[list[T]]], maxsize: int = 4
    ) -> AsyncExtractionBridge[T]: ...
    def __aiter__(self) -> AsyncExtractionBridge[T]: ...
    def __anext__(self) -> Awaitable[T]: ...
    async def aclose(self) -> None: ...
    async def __aenter__(self) -> AsyncExtractionBridge[T]: ...
    async def __aexit__(self, exc_type, exc_value, traceback) -> None: ...
    def __del__(self) -> None: ...
