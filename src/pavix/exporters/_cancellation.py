"""The one cancellation rule of every exporter: a blocking body that a set token stopped
ends quietly with nothing written, and its caller must not take that for a finished run.

Every exporter runs its body through ``run_cancellable_body``, which turns a stopped run into
``AsyncExportCancelled`` once the body has cleaned up.
"""

from typing import Any

from pavix.io.atomic import AsyncExportCancelled, raise_if_cancelled

__all__ = ["AsyncExportCancelled", "run_cancellable_body"]


def run_cancellable_body(body: Any, *arguments: Any, cancellation: object) -> Any:
    """``body(*arguments, cancellation)``; raises AsyncExportCancelled when the token was set
    by the time the body returned, so a cancelled run never reads as a success."""
    result = body(*arguments, cancellation)
    raise_if_cancelled(cancellation)
    return result
