# Written from pavix/_formats/_shared/exporting.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Callable
from typing import Any

__all__ = ["on_worker", "run_cancellable_body"]

async def on_worker(body: Callable[..., None], **arguments: Any) -> None: ...
def run_cancellable_body(body: Any, *arguments: Any, cancellation: object) -> Any: ...
