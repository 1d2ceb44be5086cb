# Written from pavix/io/atomic.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._output.atomic import AsyncExportCancelled as AsyncExportCancelled
from pavix._output.atomic import atomic_output_from_source as atomic_output_from_source
from pavix._output.atomic import atomic_output_path as atomic_output_path
from pavix._output.atomic import raise_if_cancelled as raise_if_cancelled
from pavix._output.atomic import reopenable_path as reopenable_path
from pavix._output.atomic import run_cancellable_export as run_cancellable_export

__all__ = [
    "AsyncExportCancelled",
    "atomic_output_path",
    "atomic_output_from_source",
    "raise_if_cancelled",
    "reopenable_path",
    "run_cancellable_export",
]
