"""What psycopg and its pool log about the memory's own connections stays inside pavix.

As they clean up after a server that went away (a rollback that finds the connection gone, a
pipeline or a copy cut short, a connection handed back broken), the driver and its pool log
at WARNING, and a program that configured no logging sees those lines on its stderr (its
handlers otherwise), beside the pavix error that already says what happened; on every borrow
the pool logs INFO lines of its own. Every step of a memory call, and the pools' own tasks
(started as ``connect`` opens the pools, they inherit its context), runs inside
``driver_records_kept``; one filter on the driver's loggers drops the records made there and
passes every other, so the caller's own use of psycopg logs as before, its iterator's too,
read inside a load (``callers_own_records``).
"""

from __future__ import annotations

import contextlib
import contextvars
import functools
import logging
import threading
from collections.abc import Awaitable, Callable, Iterator
from typing import ParamSpec, TypeVar

__all__ = ["callers_own_records", "driver_records_kept", "driver_records_kept_in"]

_P = ParamSpec("_P")
_T = TypeVar("_T")

# The driver's and the pool's loggers: their modules name them at import, each by its own name
# ("psycopg", "psycopg.transaction", "psycopg.pool", "psycopg_pool.sched_async" ...), and a
# filter sees only the records of the logger it is on.
_DRIVER_PACKAGES = ("psycopg", "psycopg_pool")

_inside_memory_call: contextvars.ContextVar[bool] = contextvars.ContextVar(
    "pavix_inside_memory_call", default=False
)
_installed = False
_installing = threading.Lock()


class _OutsideMemoryCalls(logging.Filter):
    """Passes a record unless it was made inside a memory call."""

    def filter(self, record: logging.LogRecord) -> bool:
        return not _inside_memory_call.get()


_FILTER = _OutsideMemoryCalls()


def _driver_loggers() -> list[logging.Logger]:
    names = [
        name
        for name in list(logging.root.manager.loggerDict)
        if name.split(".", 1)[0] in _DRIVER_PACKAGES
    ]
    return [logging.getLogger(name) for name in names]


def _install() -> None:
    global _installed
    with _installing:
        if _installed:
            return
        # Imported here: every module that names a logger is loaded with these.
        import psycopg  # noqa: F401
        import psycopg_pool  # noqa: F401
        import psycopg_pool.sched_async  # noqa: F401

        for driver_logger in _driver_loggers():
            driver_logger.addFilter(_FILTER)
        _installed = True


@contextlib.contextmanager
def driver_records_kept() -> Iterator[None]:
    """Runs the block as part of a memory call: what the driver logs meanwhile is dropped."""
    if not _installed:
        _install()
    token = _inside_memory_call.set(True)
    try:
        yield
    finally:
        _inside_memory_call.reset(token)


@contextlib.contextmanager
def callers_own_records() -> Iterator[None]:
    """Runs the block as the caller's own code inside a memory call (the caller's iterator,
    read by a load): what the driver logs meanwhile is the caller's, and passes."""
    token = _inside_memory_call.set(False)
    try:
        yield
    finally:
        _inside_memory_call.reset(token)


def driver_records_kept_in(
    function: Callable[_P, Awaitable[_T]],
) -> Callable[_P, Awaitable[_T]]:
    """The coroutine function ``function``, each of its runs inside ``driver_records_kept``."""

    @functools.wraps(function)
    async def kept(*arguments: _P.args, **keywords: _P.kwargs) -> _T:
        with driver_records_kept():
            return await function(*arguments, **keywords)

    return kept
