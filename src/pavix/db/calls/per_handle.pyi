# Written from pavix/db/calls/per_handle.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable
from typing import Any, Generic, TypeVar

__all__ = ["PerHandle"]

_T = TypeVar("_T")

class PerHandle(Generic[_T]):
    def __init__(self, make: Callable[[], _T]) -> None: ...
    def of(self, pools: Any) -> _T | None: ...
