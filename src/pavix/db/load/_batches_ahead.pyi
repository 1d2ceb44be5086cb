# Written from pavix/db/load/_batches_ahead.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable, Iterator
from typing import Any

from pavix.db.load.handed_items import HandedItems as HandedItems

class BatchesAhead:
    def __init__(
        self,
        batches: Iterator[Any],
        prepare: Callable[[Any], Any],
        items: HandedItems | None = None,
    ) -> None: ...
    async def __aenter__(self) -> BatchesAhead: ...
    async def __aexit__(self, *_exc: object) -> None: ...
    def __aiter__(self) -> BatchesAhead: ...
    async def __anext__(self) -> Any: ...
