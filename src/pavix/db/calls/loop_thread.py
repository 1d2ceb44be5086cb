"""The event loop of a handle made by connect_sync, on a thread of its own.

Every blocking operation of such a handle runs on it as a call: its pools were opened there
and stay bound to that loop. Closing the handle refuses new calls at once, lets the calls in
flight end (each on its own terms: a result, an error or its own limits), and only then closes
the pools and stops the loop, so no call is left waiting for a loop that no longer runs.

The close is one step of the loop's own, begun by the first close and run to its end on the
loop's thread, whoever asked for it: a later close (another thread's, a signal handler's, the
exit hook's, the collector's for a handle dropped unclosed) begins nothing and waits for the
thread to end. So every close returns once the handle is closed, and none stops the loop while
another is still closing the pools.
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

__all__ = ["LoopThread", "Unrun", "dispose"]

_T = TypeVar("_T")


async def _awaited(awaitable: Awaitable[_T]) -> _T:
    return await awaitable


class Unrun:
    """A part of an operation that holds something of its caller's (a load's document): told,
    on the caller's thread, when its operation is refused before it began, so that it lets
    go of it as the operation would have."""

    __slots__ = ()

    def unrun(self) -> None:
        """Lets go of what the operation holds of its caller's."""


def dispose(awaitable: Awaitable[Any]) -> None:
    """Closes a coroutine that will not run, and the coroutines it was handed to run (a call
    refused by a closed handle holds its operation's), so that none is reported as never
    awaited; the parts of an operation that hold something of the caller's let go of it."""
    if not inspect.iscoroutine(awaitable):
        return
    if inspect.getcoroutinestate(awaitable) == inspect.CORO_CREATED:
        for value in inspect.getcoroutinelocals(awaitable).values():
            if isinstance(value, Unrun):
                value.unrun()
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
    """An event loop running on a thread of its own, serving a handle's calls until the
    handle's close ends it."""

    def __init__(self) -> None:
        # The process whose thread runs the loop: a forked child holds a copy without it.
        self._made_in = os.getpid()
        self._loop = asyncio.new_event_loop()
        # The calls in flight, and whether the handle is closing: touched on the loop only.
        self._calls: set[asyncio.Task[Any]] = set()
        self._closing = False
        # The calls handed to the loop that have not started on it yet, each by its ``done``:
        # those the loop never starts (handed over as it closed) are refused once it has.
        self._handed: dict[object, Callable[[Any], None]] = {}
        # Whether a close has been asked for. The lock guards that flag alone, and the loop's
        # thread never takes it: a close may come from a signal handler that interrupts
        # another close on its own thread, or from the collector at any point (hence
        # reentrant), and waits for the loop's thread to end.
        self._lock = threading.RLock()
        self._finishing = False
        # What closes the handle's pools, once they are open; the close's failure, if any.
        self._close_pools: Callable[[], Awaitable[None]] | None = None
        self._failure: Exception | None = None
        self._ending: asyncio.Task[None] | None = None
        self._thread = threading.Thread(
            target=self._serve, name="pavix-translation-memory", daemon=True
        )
        self._thread.start()

    @property
    def loop(self) -> asyncio.AbstractEventLoop:
        return self._loop

    @property
    def made_here(self) -> bool:
        """Whether the running process is the one whose thread runs the loop."""
        return self._made_in == os.getpid()

    @property
    def closing(self) -> bool:
        """Whether the handle's close has begun: calls are refused from then on."""
        return self._closing

    def own(self, close_pools: Callable[[], Awaitable[None]]) -> None:
        """``close_pools()`` closes the pools of the handle the loop serves, as the handle's
        close ends."""
        self._close_pools = close_pools

    def _serve(self) -> None:
        try:
            self._loop.run_forever()
        finally:
            try:
                self._loop.run_until_complete(self._wind_down())
            finally:
                self._loop.close()
                # Calls handed over as the loop closed, which it never started: refused.
                for key in list(self._handed):
                    done = self._handed.pop(key, None)
                    if done is not None:
                        done(None)

    async def _wind_down(self) -> None:
        """After the loop has stopped: calls that came as it stopped are refused as they
        start (they run before this), and whatever is left is cancelled and unwound."""
        self._closing = True
        current = asyncio.current_task()
        left = [task for task in asyncio.all_tasks() if task is not current]
        for task in left:
            task.cancel()
        if left:
            await asyncio.wait(left)
        await self._loop.shutdown_asyncgens()
        await self._loop.shutdown_default_executor()

    def _start(
        self,
        awaitable: Awaitable[_T],
        done: Callable[[asyncio.Task[_T] | None], None],
        created: list[asyncio.Task[_T]],
    ) -> None:
        """Starts the call ``awaitable`` on the loop, its task appended to ``created``; ``done``
        gets the task once it has ended, or None when the call was refused because the handle
        is closing (its caller then disposes of it). Raises the closed-handle error when the
        loop has closed, the call disposed of."""
        key = object()

        def start() -> None:
            if self._handed.pop(key, None) is None:
                return
            if self._closing:
                done(None)
                return
            # A coroutine is the task's own: no frame of ours between the loop and the call.
            coroutine = awaitable if inspect.iscoroutine(awaitable) else _awaited(awaitable)
            task = self._loop.create_task(coroutine)
            created.append(task)
            self._calls.add(task)
            task.add_done_callback(self._calls.discard)
            task.add_done_callback(done)

        self._handed[key] = done
        try:
            self._loop.call_soon_threadsafe(start)
        except RuntimeError:  # the loop has closed: the handle is closed
            self._handed.pop(key, None)
            dispose(awaitable)
            raise make_error(ErrorCode.memory_handle_closed) from None

    def _cancel(self, created: list[asyncio.Task[Any]]) -> None:
        """Cancels the task of a call on the loop (once it has been made)."""

        def cancel() -> None:
            for task in created:
                task.cancel()

        try:
            self._loop.call_soon_threadsafe(cancel)
        except RuntimeError:  # the loop has been closed: its calls were cancelled as it stopped
            pass

    def run(self, awaitable: Awaitable[_T], desk: Any = None) -> _T:
        """Runs one call of the handle to its end and returns its result; the caller runs the
        errands the call hands back over ``desk`` (a ``caller_desk.CallerDesk``) meanwhile."""
        signals: queue.SimpleQueue[bool] = queue.SimpleQueue()
        ended: list[asyncio.Task[_T] | None] = []
        created: list[asyncio.Task[_T]] = []

        def done(task: asyncio.Task[_T] | None) -> None:
            ended.append(task)
            signals.put(True)

        if desk is not None:
            desk.attend(lambda: signals.put(False))
        self._start(awaitable, done, created)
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
            if task is None:
                dispose(awaitable)
            elif not task.cancelled():
                task.exception()  # retrieved: the interruption is what the caller sees
            raise
        return _outcome(ended[0], awaitable)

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
            if task is None:
                dispose(awaitable)
            elif not task.cancelled():
                task.exception()  # retrieved: the caller cancelled and awaits nothing
            raise asyncio.CancelledError
        return _outcome(task, awaitable)

    def finish(self) -> bool:
        """Begins the handle's close, unless one has begun: calls are refused from now on, the
        pools close once the calls in flight have ended, and then the loop stops and its
        thread ends (``join`` waits for that). Never waits itself, so any thread may ask, at
        any point. True for the close that began it."""
        with self._lock:
            began = not self._finishing
            self._finishing = True
        # Each close asks the loop (the loop begins the close once): one interrupted before it
        # asked must not leave another waiting for a close never begun.
        try:
            self._loop.call_soon_threadsafe(self._begin_finish)
        except RuntimeError:  # the loop has closed: the close has run
            pass
        return began

    def _begin_finish(self) -> None:
        if self._ending is None:
            self._ending = self._loop.create_task(self._finish())

    async def _finish(self) -> None:
        self._closing = True
        if self._close_pools is not None:  # a handle's close (not a failed connect's end)
            logger.debug(
                "The handle closes once its %d calls in flight have ended", len(self._calls)
            )
        try:
            while self._calls:
                await asyncio.wait(set(self._calls))
            if self._close_pools is not None:
                await self._close_pools()
        except Exception as error:  # the close's own failure: said to the close that began it
            self._failure = error
        finally:
            self._loop.stop()

    def join(self) -> Exception | None:
        """Waits for the loop's thread to end once the close has been asked for; the failure
        of the pools' close, if any."""
        self._thread.join()
        return self._failure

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


def _outcome(task: asyncio.Task[_T] | None, awaitable: Awaitable[_T]) -> _T:
    """The result of a call's task; a call refused (disposed of here, on its caller's thread),
    or cancelled by the handle's close, raises the pavix error of a closed handle."""
    if task is None:
        dispose(awaitable)
        raise make_error(ErrorCode.memory_handle_closed)
    if task.cancelled():
        raise make_error(ErrorCode.memory_handle_closed)
    return task.result()
