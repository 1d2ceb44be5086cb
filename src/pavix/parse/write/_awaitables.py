"""The awaitable of an asynchronous write facade: arguments checked at the call, the
exporter awaited only when the awaitable first runs."""

import asyncio
import importlib
from collections.abc import Callable
from typing import Any

from pavix.data._dispatchers import checked_call as _checked_call

_OFFICE_RESULT = "pavix.office.models.OfficeExportResult"


async def _delegate(
    lookup: Callable[[], Any], positional: list, keywords: dict, office: bool
) -> Any:
    exporter = lookup()
    result = await exporter(*positional, **keywords)
    if not office:
        return None
    models = importlib.import_module("pavix.office.models")
    if not isinstance(result, models.OfficeExportResult):
        raise TypeError(f"{_OFFICE_RESULT} expected; got {type(result).__name__}")
    return result


def awaiting(exporter: Any, arguments: dict[str, Any], *, office: bool = False) -> Any:
    """A coroutine awaiting ``exporter`` with the checked ``arguments`` (a ``locals()``)."""
    positional, keywords = _checked_call(arguments)
    return _delegate(lambda: exporter, positional, keywords, office)


def deferred(module: str, name: str, arguments: dict[str, Any], *, office: bool = False) -> Any:
    """The same, with the exporter taken from ``module`` (loaded then) when it first runs."""
    positional, keywords = _checked_call(arguments)
    return _delegate(
        lambda: getattr(importlib.import_module(module), name), positional, keywords, office
    )


def coroutine_function(function: Any) -> Any:
    """Marks a function that returns a coroutine as one for asyncio's introspection."""
    function._is_coroutine = asyncio.coroutines._is_coroutine
    return function
