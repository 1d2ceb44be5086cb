# Written from pavix/_formats/_shared/office/commands.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable
from dataclasses import dataclass

@dataclass(frozen=True)
class WorkerDiagnostics:
    stderr: str = ...
    returncode: int | None = ...

async def run_worker_command(args: Iterable[str], timeout_seconds: float) -> WorkerDiagnostics: ...
