"""The event loop of a handle made by connect_sync, on a thread of its own.

Every blocking operation of such a handle runs on it as a call: its pools were opened there
and stay bound to that loop. Closing the handle refuses new calls at once, lets the calls in
flight end (each on its own terms: a result, an error or its own limits), and only then closes
the pools and stops the loop, so no call is left waiting for a loop that no longer runs.
"""

from __future__ import annotations

import asyncio
import inspect
import os
import queue
import threading
from collections.abc import Awaitable, Callable
from typing import Any, TypeVar

from pavix._reporting.logger import logger
from pavix._reporting.table import ErrorCode, make_error

__all__ = ["LoopThread", "dispose"]

_T = TypeVar("_T")


async def _awaited(awaitable: Awaitable[_T]) -> _T:
    return await awaitable


def dispose(awaitable: Awaitable[Any]) -> None:
    """Closes a coroutine that will not run, and the coroutines it was handed to run (a call
    refused by a closed handle holds its operation's), so that none is reported as never
    awaited."""
    if not inspect.iscoroutine(awaitable):
        return
    if inspect.getcoroutinestate(awaitable) == inspect.CORO_CREATED:
        for value in inspect.getcoroutinelocals(awaitable).values():
            dispose(value)
    awaitable.close()


def _serve_until_ended(signals: queue.SimpleQueue[bool], ended: list[Any], desk: Any) -> None:
    """Waits for the call to end, running the errands it hands back as they come."""
    while not ended:
        signals.get()
        if desk is not None:
            desk.serve()
    if desk is not None:
        desk.serve()


def _serve_uninterrupted(signals: queue.SimpleQueue[bool], ended: list[Any], desk: Any) -> None:
    while True:
        try:
            _serve_until_ended(signals, ended, desk)
            return
        except KeyboardInterrupt:
            continue


def _settle_with(future: asyncio.Future[Any], value: Any) -> None:
    if not future.done():
        future.set_result(value)


class LoopThread:
    """An event loop running on a thread of its own, serving a handle's calls until stopped."""

    def __init__(self) -> None:
        # The process whose thread runs the loop: a forked child holds a copy without it.
        self._made_in = os.getpid()
        self._loop = asyncio.new_event_loop()
        # The calls in flight, and whether the handle is closing: touched on the loop only.
        self._calls: set[asyncio.Task[Any]] = set()
        self._closing = False
        # Whether the loop takes no more work: set under the lock, before the loop stops.
        self._lock = threading.Lock()
        self._stopped = False
        self._thread = threading.Thread(
            target=self._loop.run_forever, name="pavix-translation-memory", daemon=True
        )
        self._thread.start()

    @property
    def loop(self) -> asyncio.AbstractEventLoop:
        return self._loop

    @property
    def closing(self) -> bool:
        """Whether the handle's close has begun: calls are refused from then on."""
        return self._closing or self._stopped

    @property
    def stopped(self) -> bool:
        """Whether the loop has stopped, or is stopping: the handle's close has ended."""
        return self._stopped

    def _start(
        self,
        awaitable: Awaitable[_T],
        done: Callable[[asyncio.Task[_T] | None], None],
        created: list[asyncio.Task[_T]],
        *,
        call: bool = True,
    ) -> bool:
        """Starts ``awaitable`` on the loop, its task appended to ``created``; ``done`` gets the
        task once it has ended, or None when a call was refused because the handle is closing.
        A call is one of the handle's operations; the close itself is not, and is refused only
        once the loop has stopped: it returns False then, having started nothing."""

        def start() -> None:
            if call and self._closing:
                dispose(awaitable)
                done(None)
                return
            # A coroutine is the task's own: no frame of ours between the loop and the call.
            coroutine = awaitable if inspect.iscoroutine(awaitable) else _awaited(awaitable)
            task = self._loop.create_task(coroutine)
            created.append(task)
            if call:
                self._calls.add(task)
                task.add_done_callback(self._calls.discard)
            task.add_done_callback(done)

        with self._lock:
            if self._stopped:
                dispose(awaitable)
                if call:
                    raise make_error(ErrorCode.memory_handle_closed)
                return False
            self._loop.call_soon_threadsafe(start)
        return True

    def _cancel(self, created: list[asyncio.Task[Any]]) -> None:
        """Cancels the task of a call on the loop (once it has been made)."""

        def cancel() -> None:
            for task in created:
                task.cancel()

        try:
            self._loop.call_soon_threadsafe(cancel)
        except RuntimeError:  # the loop has been closed: its calls were cancelled as it stopped
            pass

    def _wait(self, awaitable: Awaitable[_T], *, call: bool, desk: Any = None) -> _T | None:
        """Runs ``awaitable`` on the loop and waits for its end, running meanwhile the errands
        the call hands back to its caller over ``desk`` (a ``caller_desk.CallerDesk``)."""
        signals: queue.SimpleQueue[bool] = queue.SimpleQueue()
        ended: list[asyncio.Task[_T] | None] = []
        created: list[asyncio.Task[_T]] = []

        def done(task: asyncio.Task[_T] | None) -> None:
            ended.append(task)
            signals.put(True)

        if desk is not None:
            desk.attend(lambda: signals.put(False))
        if not self._start(awaitable, done, created, call=call):
            return None
        try:
            _serve_until_ended(signals, ended, desk)
        except BaseException:
            # Interrupted (Ctrl-C): the operation is cancelled on the loop, and the caller goes
            # on only once it has unwound, its transaction rolled back and its connection back
            # (its errands, a close of the caller's iterator, still run here meanwhile).
            # (A call not yet started is cancelled as it starts: the callback runs after it.)
            self._cancel(created)
            _serve_uninterrupted(signals, ended, desk)
            task = ended[0]
            if task is not None and not task.cancelled():
                task.exception()  # retrieved: the interruption is what the caller sees
            raise
        return _outcome(ended[0])

    def run(self, awaitable: Awaitable[_T], desk: Any = None) -> _T:
        """Runs one call of the handle to its end and returns its result; the caller runs the
        errands the call hands back over ``desk`` meanwhile."""
        return self._wait(awaitable, call=True, desk=desk)  # type: ignore[return-value]

    async def serve(self, awaitable: Awaitable[_T], desk: Any) -> _T:
        """Runs one call of the handle for a caller awaiting it on another event loop (the
        running one), which runs the errands the call hands back over ``desk`` meanwhile: the
        call's very result or error. Cancelling the caller cancels the call; the caller goes on
        once it has unwound (its errands still run)."""
        caller = asyncio.get_running_loop()
        ended: asyncio.Future[asyncio.Task[_T] | None] = caller.create_future()
        attention = asyncio.Event()
        created: list[asyncio.Task[_T]] = []

        def done(task: asyncio.Task[_T] | None) -> None:
            try:
                caller.call_soon_threadsafe(_settle_with, ended, task)
            except RuntimeError:  # the caller's loop has been closed: no one waits
                pass

        desk.attend(lambda: caller.call_soon_threadsafe(attention.set))
        self._start(awaitable, done, created)
        cancelled = False
        while not ended.done():
            woken = asyncio.ensure_future(attention.wait())
            try:
                await asyncio.wait({ended, woken}, return_when=asyncio.FIRST_COMPLETED)
            except asyncio.CancelledError:
                if not cancelled:
                    cancelled = True
                    self._cancel(created)
            finally:
                woken.cancel()
            attention.clear()
            desk.serve()
        desk.serve()
        task = ended.result()
        if cancelled:
            if task is not None and not task.cancelled():
                task.exception()  # retrieved: the caller cancelled and awaits nothing
            raise asyncio.CancelledError
        return _outcome(task)

    def finish(self, closing: Awaitable[_T]) -> _T | None:
        """The handle's close: calls are refused from now on, ``closing`` runs once the calls
        in flight have ended, and then the loop stops. A close that comes once the loop has
        stopped (another thread closed the handle) has nothing left to do."""

        began: list[bool] = []

        async def after_the_calls() -> _T:
            began.append(True)
            self._closing = True
            logger.debug(
                "The handle closes once its %d calls in flight have ended", len(self._calls)
            )
            while self._calls:
                await asyncio.wait(set(self._calls))
            return await closing

        try:
            return self._wait(after_the_calls(), call=False)
        finally:
            self.stop()
            if not began:
                dispose(closing)

    def abandon(self) -> None:
        """Lets go of a copy of the loop in a forked child, where its thread does not run: its
        tasks (the pools', and calls the parent had in flight) never run here, and are dropped
        as the child ends without the loop's complaint on the child's stderr."""
        for task in asyncio.all_tasks(self._loop):
            task._log_destroy_pending = False  # type: ignore[attr-defined]

    def __del__(self) -> None:
        # A forked child's copy dropped with its handle, unclosed: the loop and its tasks go
        # with it, quietly.
        if getattr(self, "_made_in", os.getpid()) != os.getpid():
            try:
                self.abandon()
            except Exception:  # noqa: BLE001 - the interpreter may be ending; nothing to say
                pass

    def stop(self) -> None:
        """Stops the loop: calls still in flight are cancelled (their callers get the pavix
        error of a closed handle) and unwound first."""
        with self._lock:
            if self._stopped:
                return
            self._stopped = True

        async def wind_down() -> None:
            self._closing = True
            calls = set(self._calls)
            for task in calls:
                task.cancel()
            if calls:
                await asyncio.wait(calls)

        asyncio.run_coroutine_threadsafe(wind_down(), self._loop).result()
        self._loop.call_soon_threadsafe(self._loop.stop)
        self._thread.join()
        self._loop.close()


def _outcome(task: asyncio.Task[_T] | None) -> _T:
    """The result of a call's task; a call refused, or cancelled by the handle's close, raises
    the pavix error of a closed handle."""
    if task is None or task.cancelled():
        raise make_error(ErrorCode.memory_handle_closed)
    return task.result()
