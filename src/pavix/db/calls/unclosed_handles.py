"""Handles of connect_sync that a program never closes: dropped (collected) or kept to its exit.

Such a handle owns a loop on a thread of its own, with its pools' tasks and connections on it.
Dropped unclosed, it is closed as the collector takes its pool pair, as a file object is: its
pools closed and its thread ended, with a ResourceWarning (shown only where the program asks
for such warnings) and never a traceback. Whatever handle is still open as the program exits,
held or dropped and not yet collected, is closed by the exit hook, quietly; a close under way
then is waited for. Nothing of it reaches the caller's stderr. A forked child's copies are the
parent's, and are let go of untouched (``pavix.db.calls.owner_process``).
"""

from __future__ import annotations

import atexit
import warnings
import weakref
from typing import Any

from pavix._reporting.table import ErrorCode, make_error
from pavix.db.calls.loop_thread import LoopThread

__all__ = ["keep"]

# The loop of every handle of connect_sync whose thread may still run: a running thread keeps
# its LoopThread, so the loop of a handle collected while its close runs is found here at exit.
_LOOPS: weakref.WeakSet[LoopThread] = weakref.WeakSet()


def keep(pools: Any, loop_thread: LoopThread, described: str) -> None:
    """Watches the handle whose pool pair is ``pools``, served by ``loop_thread`` (which closes
    its pools, ``LoopThread.own``) and ``described`` by its masked connection string."""
    _LOOPS.add(loop_thread)
    # The finalizer holds the loop, never the pool pair, whose collection it waits for.
    collected = weakref.finalize(pools, _collected, loop_thread, described)
    collected.atexit = False  # the exit hook closes what is left, without a warning


def _collected(loop_thread: LoopThread, described: str) -> None:
    """The pool pair of a handle is gone: its close begins (on the loop's own thread, so the
    collector never waits for it here), unless the handle was closed."""
    if not loop_thread.made_here:
        loop_thread.abandon()
        return
    if loop_thread.finish():
        # Said from the collector's call: no frame of the caller's to name.
        warnings.warn(make_error(ErrorCode.memory_handle_unclosed, described), stacklevel=1)


@atexit.register
def _close_at_exit() -> None:
    """Closes every handle still open and waits for every close under way."""
    for loop_thread in list(_LOOPS):
        if not loop_thread.made_here:
            # A forked child's copy: its loop's thread is the parent's, and runs nothing here.
            loop_thread.abandon()
            continue
        try:
            loop_thread.finish()
            loop_thread.join()
        except Exception:  # noqa: BLE001 - the program is ending; nothing to say
            pass
