"""How every exporter runs its body: the blocking form on the caller's thread, the
asynchronous form on a cancellable worker thread; both check their arguments at the call.

A body is ``body(**arguments, cancellation=token)``: ``arguments`` are the public call's own
(its ``locals()``), or what its check made of them (the options record of a group of
keywords) where the check returns them; the token is None for a blocking run.

A body that a set token stopped ends quietly with nothing written, and its caller must not
take that for a finished run: ``run_cancellable_body`` turns a stopped run into
``AsyncExportCancelled`` once the body has cleaned up.
"""

from __future__ import annotations

from collections.abc import Callable, Coroutine
from typing import Any

from pavix.io.atomic import raise_if_cancelled, run_cancellable_export

__all__ = ["on_worker", "run_cancellable_body", "run_export", "run_export_async"]


def run_cancellable_body(body: Any, *arguments: Any, cancellation: object) -> Any:
    """``body(*arguments, cancellation)``; raises AsyncExportCancelled when the token was set
    by the time the body returned, so a cancelled run never reads as a success."""
    result = body(*arguments, cancellation)
    raise_if_cancelled(cancellation)
    return result


def _checked(check: Callable[..., dict | None], arguments: dict) -> dict:
    """The body's arguments: what ``check`` returns, or the call's own when it returns None."""
    bound = check(**arguments)
    return arguments if bound is None else bound


def run_export(
    check: Callable[..., dict | None], body: Callable[..., None], arguments: dict
) -> None:
    """Checks ``arguments`` and runs ``body`` with them here."""
    arguments = _checked(check, arguments)
    run_cancellable_body(lambda token: body(**arguments, cancellation=token), cancellation=None)


def run_export_async(
    check: Callable[..., dict | None], body: Callable[..., None], arguments: dict
) -> Coroutine[Any, Any, None]:
    """Checks ``arguments`` now; the awaitable runs ``body`` with them, projection included,
    on a cancellable worker thread, and gives None."""
    return on_worker(body, **_checked(check, arguments))


async def on_worker(body: Callable[..., None], **arguments: Any) -> None:
    """Runs ``body(**arguments, cancellation=...)`` on a cancellable worker thread."""
    await run_cancellable_export(
        lambda event: run_cancellable_body(
            lambda token: body(**arguments, cancellation=token), cancellation=event
        )
    )
