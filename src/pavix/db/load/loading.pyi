# Written from pavix/db/load/loading.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.db.calls.loop_thread import Unrun
from pavix.db.load.handed_items import HandedItems
from pavix.db.models import LoadStats

__all__ = ["DEFAULT_LOAD_BATCH_BYTES", "MemoryLoad", "ensure_partition"]

Structure: TypeAlias = BaseStructure | StreamingStructure

DEFAULT_LOAD_BATCH_BYTES: int

class MemoryLoad(Unrun):
    def __init__(
        self,
        pools: Any,
        partitioned: bool,
        document: Structure,
        *,
        batch_size: int,
        max_batch_bytes: int,
        project: str,
        domain: str,
        progress: bool,
    ) -> None: ...
    def unrun(self) -> None: ...
    async def run(self) -> LoadStats: ...
    async def rows(
        self, conn: Any, walk: Any, bar: Any, handed: HandedItems | None = None
    ) -> tuple[int, int]: ...
    async def flush_batch(self, conn: Any, batch: Any, fresh: Any = None) -> int: ...

async def ensure_partition(conn: Any, source_locale: str, partitioned: bool) -> None: ...
