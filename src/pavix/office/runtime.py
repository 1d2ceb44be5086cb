"""The description of the office worker runtime.

The worker runtime ships as the separate package ``pavix_office_runtime``; while it is not
installed, documents describe the built-in reader with the fallback record below.
"""

from __future__ import annotations

from pavix.office.models import OfficeRuntimeInfo

__all__ = ["PYTHON_FALLBACK_RUNTIME", "load_runtime_info"]

PYTHON_FALLBACK_RUNTIME = OfficeRuntimeInfo(
    worker_version="python-fallback", protocol_major=1, protocol_minor=0
)


def load_runtime_info() -> OfficeRuntimeInfo:
    """The description of the runtime that serves office documents."""
    # Reading an installed runtime's manifest comes with the worker client.
    return PYTHON_FALLBACK_RUNTIME
