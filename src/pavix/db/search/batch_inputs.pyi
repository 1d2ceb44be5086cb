# Written from pavix/db/search/batch_inputs.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable, Iterable, Iterator
from typing import Any

from pavix.db.calls.caller_desk import CallerDesk

__all__ = ["BatchInputs"]

class BatchInputs:
    def __init__(
        self,
        inputs: Iterable[Any],
        desk: CallerDesk,
        opened: Callable[[Iterator[Any], int | None], Iterator[Any]],
        checked: Callable[[Any], Any],
    ) -> None: ...
    async def open(self) -> int: ...
    async def take(self, count: int) -> list[Any]: ...
    async def let_go(self) -> None: ...
