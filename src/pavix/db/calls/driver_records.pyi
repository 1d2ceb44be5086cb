# Written from pavix/db/calls/driver_records.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Awaitable, Callable, Iterator
from typing import ParamSpec, TypeVar

__all__ = ["callers_own_records", "driver_records_kept", "driver_records_kept_in"]

_P = ParamSpec("_P")
_T = TypeVar("_T")

def callers_own_records() -> Iterator[None]: ...
def driver_records_kept() -> Iterator[None]: ...
def driver_records_kept_in(
    function: Callable[_P, Awaitable[_T]],
) -> Callable[_P, Awaitable[_T]]: ...
