"""Marking a function that checks its arguments at the call and returns a coroutine as a
coroutine function, for ``inspect`` and ``asyncio``. Loads no event loop: the awaitable
public functions of the reading modules are marked when those modules are imported."""

import functools
import inspect
from typing import Any


class _CoroutineFunction:
    """A function that checks its arguments when called and returns a coroutine, shown to
    ``inspect`` and ``asyncio`` as a coroutine function: its ``__code__`` is a copy of the
    function's code flagged as a coroutine's (never run; the function itself is called)."""

    def __init__(self, function: Any) -> None:
        functools.update_wrapper(self, function)
        code = function.__code__
        self.__code__ = code.replace(co_flags=code.co_flags | inspect.CO_COROUTINE)
        self.__defaults__ = function.__defaults__
        self.__kwdefaults__ = function.__kwdefaults__
        self._function = function

    @property
    def _is_coroutine(self) -> Any:
        # The marker asyncio looks for, read when asyncio asks: asyncio is loaded by then.
        import asyncio

        return asyncio.coroutines._is_coroutine

    def __call__(self, *args: Any, **kwargs: Any) -> Any:
        return self._function(*args, **kwargs)

    def __repr__(self) -> str:
        return repr(self._function)


def coroutine_function(function: Any) -> Any:
    """Marks a function that returns a coroutine as a coroutine function for ``inspect`` and
    ``asyncio``, keeping its signature, name and documentation."""
    marker = getattr(inspect, "markcoroutinefunction", None)
    if marker is not None:
        return marker(function)
    return _CoroutineFunction(function)
