"""Run by test_first_calls_from_threads.py in a fresh interpreter: right after ``import pavix``,
16 threads make the first call of every reading function at once, while an import hook holds
one module's import at its start until another thread has come to a module lock the holding
thread owns (or every other thread is done). The threads then meet inside the imports every
time, not only when the scheduler happens to interleave them.

Argument: a JSON object with ``calls`` (a function's dotted name below ``pavix``, its
positional arguments and, optionally, its keyword arguments; "import M" instead of a name
imports module M as a program's ``import`` statement does; an argument written
``{"read first": [name, arguments]}`` is what that reading function returns, read before the
threads start), ``meet`` (the module whose import is held), ``threads`` and,
optionally, ``held_first``: every thread but the first makes its calls only once the import is
held, so that the first thread is the one holding it. Prints one JSON object: the calls that
failed (name and error), whether the import was held and whether a thread came to it.
"""

import asyncio
import importlib
import json
import sys
import threading
import traceback

import pavix

# How long the held import waits for the meeting before it gives up (a failure, reported).
_MEETING_TIMEOUT = 120.0


class Meeting:
    """Holds the loading of ``module`` at its start (before it is in ``sys.modules``, the
    thread holding the module's lock) until another thread waits for a module lock that the
    holding thread owns, or every other caller has finished."""

    def __init__(self, module: str, callers: int) -> None:
        self.module, self.callers = module, callers
        self.changed = threading.Condition()
        self.holder: int | None = None
        self.met = False
        self.finished = 0
        self.timed_out = False

    # A finder in front of the others: for ``module`` it hands out their spec with its loader
    # wrapped. (Finders run under the interpreter's global import lock, so the holding is
    # done by the loader, which runs outside it.)
    def find_spec(self, name, path=None, target=None):
        if name != self.module:
            return None
        for finder in sys.meta_path:
            found = None if finder is self else finder.find_spec(name, path, target)
            if found is not None:
                found.loader = _HeldLoader(self, found.loader)
                return found
        return None

    def hold(self) -> None:
        with self.changed:
            self.holder = threading.get_ident()
            self.changed.notify_all()
            # A thread may have come to a lock of the holder's before it came here.
            self.met = self.met or _waited_for(self.holder)
            self.timed_out = not self.changed.wait_for(
                lambda: self.met or self.finished >= self.callers - 1, _MEETING_TIMEOUT
            )

    def wait_held(self) -> None:
        with self.changed:
            self.changed.wait_for(lambda: self.holder is not None, _MEETING_TIMEOUT)

    def lock_asked(self, lock) -> None:
        holder = self.holder
        if holder is not None and not self.met and threading.get_ident() != holder:
            if getattr(lock, "owner", None) == holder:
                with self.changed:
                    self.met = True
                    self.changed.notify_all()

    def caller_finished(self) -> None:
        with self.changed:
            self.finished += 1
            self.changed.notify_all()


def _waited_for(holder: int) -> bool:
    """Whether another thread waits for a module lock that ``holder`` owns."""
    for reference in list(importlib._bootstrap._module_locks.values()):
        lock = reference()
        if getattr(lock, "owner", None) == holder and getattr(lock, "waiters", 0):
            return True
    return False


class _HeldLoader:
    """A module's loader that holds the meeting before the module is made."""

    def __init__(self, meeting: Meeting, loader) -> None:
        self.meeting, self.loader = meeting, loader

    def create_module(self, spec):
        self.meeting.hold()
        return self.loader.create_module(spec)

    def exec_module(self, module):
        return self.loader.exec_module(module)


def _module_lock_watcher(meeting: Meeting):
    """A profile function that tells ``meeting`` of every module lock a thread asks for."""
    acquire = importlib._bootstrap._ModuleLock.acquire.__code__

    def profile(frame, event, arg):
        if event == "call" and frame.f_code is acquire:
            meeting.lock_asked(frame.f_locals.get("self"))

    return profile


def _drain(result):
    """Reads what a call returned to its end: a document, a stream, an iterator or an
    awaitable (asynchronous ones on an event loop of this thread's own)."""
    if hasattr(result, "__await__"):

        async def wait():
            return await result

        return asyncio.run(wait())
    items = getattr(result, "items", result)
    if hasattr(items, "__aiter__"):

        async def consume():
            return [item async for item in items]

        return asyncio.run(consume())
    if isinstance(result, dict):
        return [_drain(value) for value in result.values()]
    if hasattr(items, "__iter__") and not isinstance(items, str | list):
        return list(items)
    return result


def _call(dotted: str, given: list, keywords: dict):
    """The call of the function named by ``dotted``, reached from the package as a caller
    reaches it, or the import of the module an "import M" names."""
    if dotted.startswith("import "):
        return importlib.import_module(dotted.removeprefix("import "))
    return _drain(_lookup(dotted)(*given, **keywords))


def _prepared(call: list) -> tuple[str, list, dict]:
    """A call of ``calls`` as (name, arguments, keywords), each argument that reads a document
    replaced by that document."""
    dotted, given, *keywords = call
    arguments = [
        _lookup(value["read first"][0])(*value["read first"][1])
        if isinstance(value, dict) and set(value) == {"read first"}
        else value
        for value in given
    ]
    return dotted, arguments, keywords[0] if keywords else {}


def _lookup(dotted: str):
    """The function named by ``dotted``, reached from the package as a caller reaches it."""
    value = pavix
    for part in dotted.split("."):
        value = getattr(value, part)
    return value


def main() -> None:
    config = json.loads(sys.argv[1])
    threads = config["threads"]
    calls = [_prepared(call) for call in config["calls"]]
    meeting = Meeting(config["meet"], threads)
    sys.meta_path.insert(0, meeting)
    threading.setprofile(_module_lock_watcher(meeting))
    shares = [calls[n::threads] for n in range(threads)]
    start = threading.Barrier(threads)
    failures = []

    def caller(share):
        try:
            start.wait()
            if config.get("held_first") and share is not shares[0]:
                meeting.wait_held()
            for dotted, given, keywords in share:
                try:
                    _call(dotted, given, keywords)
                except BaseException as error:  # every failure is reported, none is lost
                    detail = "".join(traceback.format_exception_only(error)).strip()
                    failures.append((dotted, detail))
        finally:
            meeting.caller_finished()

    workers = [threading.Thread(target=caller, args=(share,)) for share in shares]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    threading.setprofile(None)
    print(
        json.dumps(
            {
                "failures": sorted(failures),
                "held": meeting.holder is not None,
                "met": meeting.met,
                "timed_out": meeting.timed_out,
            }
        )
    )


if __name__ == "__main__":
    main()
