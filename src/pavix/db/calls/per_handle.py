"""What a handle keeps beside its three attributes (its door, its loads' turns): one of each per
handle, keyed by the handle's pool pair, so that every handle object built on the same pools
meets the same one, and made at its first use."""

from __future__ import annotations

import threading
import weakref
from collections.abc import Callable
from typing import Any, Generic, TypeVar

__all__ = ["PerHandle"]

_T = TypeVar("_T")


class PerHandle(Generic[_T]):
    """One ``make()`` per pool pair, made at first use from any thread."""

    def __init__(self, make: Callable[[], _T]) -> None:
        self._make = make
        self._made: weakref.WeakKeyDictionary[Any, _T] = weakref.WeakKeyDictionary()
        self._making = threading.Lock()

    def of(self, pools: Any) -> _T | None:
        """The one of ``pools``; None for a pool pair that cannot be a key (one the caller
        made itself)."""
        try:
            with self._making:
                made = self._made.get(pools)
                if made is None:
                    made = self._made[pools] = self._make()
                return made
        except TypeError:
            return None
