"""How an exporter's awaitable form runs its body on a cancellable worker thread (the
blocking form calls it on the caller's thread).

A body is ``body(**arguments, cancellation=token)``: ``arguments`` are those the public write
function was given, checked at its call; the token is None for a blocking run.

A body that a set token stopped ends quietly with nothing written, and its caller must not
take that for a finished run: ``run_cancellable_body`` turns a stopped run into
``AsyncExportCancelled`` once the body has cleaned up.
"""

from __future__ import annotations

from collections.abc import Callable
from typing import Any

from pavix._output.atomic import raise_if_cancelled, run_cancellable_export

__all__ = ["on_worker", "run_cancellable_body"]


def run_cancellable_body(body: Any, *arguments: Any, cancellation: object) -> Any:
    """``body(*arguments, cancellation)``; raises AsyncExportCancelled when the token was set
    by the time the body returned, so a cancelled run never reads as a success."""
    result = body(*arguments, cancellation)
    raise_if_cancelled(cancellation)
    return result


async def on_worker(body: Callable[..., None], **arguments: Any) -> None:
    """Runs ``body(**arguments, cancellation=...)`` on a cancellable worker thread."""
    await run_cancellable_export(
        lambda event: run_cancellable_body(
            lambda token: body(**arguments, cancellation=token), cancellation=event
        )
    )
