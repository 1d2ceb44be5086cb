"""Closing an object from a second thread while a call is inside it.

The call runs in a child process, so a crash shows as the child's exit status instead of
taking the test run down. Inside the call, interpreter code the call runs (a document's
iterator, a cancellation test, a progress bar) calls ``pause()``: the call's thread then
waits while a second thread finds the object the call uses, in the call's frame, and calls
its ``close()``. The child reports over its standard output what the close did and how the
call ended; the parent judges that report and the exit status. No step waits on time: each
waits for an event the other thread sets.
"""

from __future__ import annotations

import json
import os
import subprocess
import sys
import threading
import traceback
from collections.abc import Callable
from pathlib import Path
from typing import Any

_TESTS = Path(__file__).resolve().parent
_inside = threading.Event()
_attempted = threading.Event()
_paused: list[int] = []  # the thread that paused: the caller's, or the worker of a twin
_pausing = threading.Lock()


def pause() -> None:
    """Called from interpreter code inside the call: the first call lets the closer in and
    waits until it has tried; later calls go on at once."""
    with _pausing:
        if _paused:
            return
        _paused.append(threading.get_ident())
    _inside.set()
    _attempted.wait()


def _holds(frame: Any, function: str, name: str) -> bool:
    while frame is not None:
        if frame.f_code.co_name == function and name in frame.f_locals:
            return True
        frame = frame.f_back
    return False


def pause_at_call(function: str, nth: int, holder: tuple[str, str]) -> None:
    """Makes the ``nth`` call of the interpreter function ``function`` pause (see ``pause``),
    on any thread started from now on too (a twin's worker), counting only the calls made
    while a running ``holder[0]`` frame holds the local ``holder[1]``. A trace function stops
    the call there: at a known line between two steps of the object the holder holds."""
    calls: list[int] = []

    def trace(frame: Any, event: str, _arg: Any) -> None:
        if event != "call" or frame.f_code.co_name != function or not _holds(frame, *holder):
            return
        with _pausing:
            calls.append(1)
            reached = len(calls) == nth
        if reached:
            pause()

    sys.settrace(trace)
    threading.settrace(trace)


def frame_local(function: str, name: str) -> Any:
    """The local ``name`` of the innermost running frame of ``function`` on the thread that
    paused, or what a dotted ``name`` reaches from that local ("run.units"): how another
    thread of the caller's program could reach what the call holds."""
    local, *attributes = name.split(".")
    frame = sys._current_frames()[_paused[0]]
    while frame is not None:
        if frame.f_code.co_name == function and local in frame.f_locals:
            held = frame.f_locals[local]
            for attribute in attributes:
                held = getattr(held, attribute)
            return held
        frame = frame.f_back
    raise LookupError(f"no running {function}() holds {name}")


def _described(error: BaseException) -> str:
    return f"{type(error).__name__}: {error}"


def close_while_inside(
    find: Callable[[], Any], call: Callable[[], Any], method: str = "close"
) -> None:
    """Runs ``call()``; when it pauses, another thread calls ``find().close()`` (or the
    ``method`` named, for an object without one). Prints the report: ``close`` (None when
    that went through, else its error), ``error`` (None when the call finished, else its
    error) and ``result`` (what the call returned, as ``repr``)."""
    report: dict[str, Any] = {"close": "never tried", "error": None, "result": None}

    def closer() -> None:
        _inside.wait()
        try:
            getattr(find(), method)()
            report["close"] = None
        except Exception as error:
            report["close"] = _described(error)
        finally:
            _attempted.set()

    thread = threading.Thread(target=closer)
    thread.start()
    try:
        report["result"] = call()
    except Exception as error:
        report["error"] = _described(error)
        traceback.print_exc()
    finally:
        _inside.set()  # a call that never paused leaves no closer waiting
        thread.join()
    print(json.dumps(report, default=repr), flush=True)


def run_child(code: str, *arguments: str) -> dict[str, Any]:
    """Runs ``code`` (which imports this module and calls ``close_while_inside``) in a child
    process; its report, once the child has exited cleanly."""
    environment = dict(os.environ)
    environment["PYTHONPATH"] = os.pathsep.join(
        filter(None, [str(_TESTS), environment.get("PYTHONPATH")])
    )
    child = subprocess.run(
        [sys.executable, "-c", code, *arguments],
        capture_output=True,
        text=True,
        env=environment,
        timeout=300,
    )
    assert child.returncode == 0, f"child ended with {child.returncode}:\n{child.stderr}"
    return json.loads(child.stdout.splitlines()[-1])


BORROWED = "RuntimeError: Already borrowed"
