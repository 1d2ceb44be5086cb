"""The process a handle's connections belong to.

A program may make a handle and then fork (multiprocessing's default start on Linux, a
pre-forking server). The child holds copies of the handle, its pools and their connections'
sockets, but not the threads and event loops that serve them: a call there would wait for a
loop thread that does not exist, or run its statements on the parent's own server sessions.
A handle used in a process other than the one that made it refuses every call at once, saying
to connect in that process, before it touches anything of the parent's; its close there lets
go of nothing, and nothing of it is closed as the child exits (the driver ends a session only
in the process that opened it), so the parent's handle goes on working.
"""

from __future__ import annotations

import os
import weakref
from typing import Any

from pavix._reporting.table import ErrorCode, make_error

__all__ = ["foreign", "note_maker", "refuse_if_foreign"]

# The process that made each handle's pool pair.
_MADE_IN: weakref.WeakKeyDictionary[Any, int] = weakref.WeakKeyDictionary()


def note_maker(pools: Any) -> None:
    """Records the running process as the one whose handle owns ``pools``, unless another
    already is (a handle made in a child on the pools its parent made is the parent's)."""
    try:
        _MADE_IN.setdefault(pools, os.getpid())
    except TypeError:  # a pool pair of the caller's own that cannot be a key
        pass


def foreign(pools: Any) -> bool:
    """Whether ``pools`` belong to a process other than the running one."""
    try:
        made_in = _MADE_IN.get(pools)
    except TypeError:
        return False
    return made_in is not None and made_in != os.getpid()


def refuse_if_foreign(pools: Any) -> None:
    """Raises the error of a handle used in a process that did not make it."""
    if foreign(pools):
        raise make_error(ErrorCode.memory_handle_of_another_process, _MADE_IN[pools], os.getpid())
