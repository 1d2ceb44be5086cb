"""Running a coroutine to its end from a blocking function, on an event loop of its own."""

from collections.abc import Coroutine
from typing import Any


def run_on_own_loop(operation: Coroutine[Any, Any, Any]) -> Any:
    """Runs ``operation`` to its end on a new event loop and returns its result. Where no loop
    can be started (the calling thread runs one), ``operation`` is closed before the error
    goes on, so that it is not reported as never awaited."""
    # Imported at the call: the modules of the blocking forms load no event loop.
    import asyncio

    try:
        return asyncio.run(operation)
    except RuntimeError:
        operation.close()
        raise
