"""Atomic output files, the cancellation test and the cancellable worker runner.

Every writer produces its file inside ``atomic_output_path``: the bytes go to a staged file
in the target's own directory (without a name where the platform allows, so a killed process
leaves nothing behind), which replaces the target in one rename only when the writing block
ended without an error and without a cancellation request. A FIFO, a device or a socket at
the target is written into directly and never replaced; a writer that must seek (a ZIP
package) writes into an unnamed scratch file whose bytes go into it on success.
"""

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
