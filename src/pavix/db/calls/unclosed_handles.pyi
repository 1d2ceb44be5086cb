# Written from pavix/db/calls/unclosed_handles.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix.db.calls.loop_thread import LoopThread

__all__ = ["keep"]

def keep(pools: Any, loop_thread: LoopThread, described: str) -> None: ...
