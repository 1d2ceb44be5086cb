# Written from pavix/office/process.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.office.process import WorkerDiagnostics as WorkerDiagnostics
from pavix._formats._shared.office.process import extract_with_worker as extract_with_worker
from pavix._formats._shared.office.process import (
    extract_with_worker_iter as extract_with_worker_iter,
)
from pavix._formats._shared.office.process import reinsert_with_worker as reinsert_with_worker
from pavix._formats._shared.office.process import run_worker_command as run_worker_command
from pavix._formats._shared.office.process import worker_available as worker_available

__all__ = [
    "WorkerDiagnostics",
    "extract_with_worker",
    "extract_with_worker_iter",
    "reinsert_with_worker",
    "run_worker_command",
    "worker_available",
]
