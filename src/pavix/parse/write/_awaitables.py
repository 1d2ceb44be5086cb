"""The awaitable of an asynchronous write facade: arguments checked at the call, the
exporter awaited only when the awaitable first runs."""

import asyncio
import functools
import importlib
import inspect
from collections.abc import Callable
from typing import Any

from pavix._error_table import ErrorCode, make_error
from pavix._writing.arguments import checked_call as _checked_call

_OFFICE_RESULT = "pavix.office.models.OfficeExportResult"


async def _delegate(
    lookup: Callable[[], Any], positional: list, keywords: dict, office: bool
) -> Any:
    exporter = lookup()
    return await _finish(exporter(*positional, **keywords), office)


async def _finish(started: Any, office: bool) -> Any:
    result = await started
    if not office:
        return None
    models = importlib.import_module("pavix.office.models")
    if not isinstance(result, models.OfficeExportResult):
        raise make_error(ErrorCode.office_result_expected, _OFFICE_RESULT, type(result).__name__)
    return result


def awaiting(exporter: Any, arguments: dict[str, Any], *, office: bool = False) -> Any:
    """A coroutine awaiting ``exporter`` with the checked ``arguments`` (a ``locals()``);
    the exporter is called at once, so that it checks its own arguments at the call."""
    positional, keywords = _checked_call(arguments)
    return _finish(exporter(*positional, **keywords), office)


def deferred(
    module: str,
    name: str,
    arguments: dict[str, Any],
    *,
    office: bool = False,
    call: str | None = None,
) -> Any:
    """The same, with the exporter taken from ``module`` (loaded then) when it first runs;
    a refused argument is named with ``call``, the public name of the function."""
    positional, keywords = _checked_call(arguments, call)
    return _delegate(
        lambda: getattr(importlib.import_module(module), name), positional, keywords, office
    )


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
        self._is_coroutine = asyncio.coroutines._is_coroutine
        self._function = function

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
