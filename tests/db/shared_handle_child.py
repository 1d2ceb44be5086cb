"""Run by test_shared_handle_events.py in a fresh interpreter: one memory handle, made by
``connect_sync`` and shared by threads or made by ``connect`` and shared by tasks, serves
workers of mixed kinds (load, match, match_batch, stream, to_document), each calling in a loop,
across one event: the handle's close, or its server stopped (fast or immediate) and started
again by the test.

Argument: a JSON object with ``dsn``, ``handle`` ("sync" or "async"), ``workers``, ``event``
("close", "fast" or "immediate") and ``logging`` ("none": the program configures no logging;
"root": a handler on the root logger at DEBUG, which keeps every record of the driver's loggers
for the report). The steps are said on stdout, each on a line of its own: "@running" once every
worker has had a call succeed; for a server event, the program then reads "stopped" from stdin
(the test has stopped the server), says "@seen" once every worker has ended a call begun after
that, reads "back" (the server runs again) and goes on until every worker has ended two calls
begun after that. Last comes "@report" and a JSON object: every call (its worker, kind, the
order numbers of its start and end, and its outcome), the order numbers of the event's marks,
and the driver's log records.
"""

import asyncio
import itertools
import json
import logging
import sys
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))

from tm_documents import document  # noqa: E402

from pavix.db.connection import connect, connect_sync  # noqa: E402

KINDS = ("load", "match", "match_batch", "stream", "to_document")
# The memory every case starts from: units matched (en to de) and read back (en to fr).
SEED_DE = document([(f"k{n}", f"Open the file {n}", f"Datei {n} öffnen") for n in range(50)])
SEED_FR = document(
    [(f"k{n}", f"Open the file {n}", f"Ouvrir le fichier {n}") for n in range(50)], "en", "fr"
)
MATCH = {"source": "Open the file 7", "source_locale": "en", "target_locale": "de"}
BATCH = [
    {"source": f"Open the file {n}", "source_locale": "en", "target_locale": "de"}
    for n in range(20)
]
STREAMED_UNITS = 30


def loaded_document(worker, call):
    """Twenty units of the locale every load shares (so loads take turns), half of them new."""
    units = [
        (f"w{worker}c{call}u{n}", f"Close window {worker}.{call}.{n}", "Fenster") for n in range(10)
    ]
    units += [(f"k{n}", f"Open the file {n}", f"Datei {n} öffnen") for n in range(10)]
    return document(units)


class Tally:
    """The calls of every worker, each with order numbers taken from one counter."""

    def __init__(self, workers):
        self.order = itertools.count()
        self.lock = threading.Condition()
        self.calls = []
        self.marks = {}
        self.per_worker = [[] for _ in range(workers)]
        self.stop = False
        self.changed = None  # an asyncio.Event, for the tasks' main coroutine

    def turns(self, worker):
        """Each call the worker makes until the run stops: the worker's kind, the call's number
        and the order number of its start."""
        kind = KINDS[worker % len(KINDS)]
        for call in itertools.count():
            if self.stop:
                return
            yield kind, call, next(self.order)

    def mark(self, name):
        self.marks[name] = next(self.order)

    def record(self, worker, kind, start, outcome):
        with self.lock:
            entry = {"worker": worker, "kind": kind, "start": start, "end": next(self.order)}
            entry.update(outcome)
            self.calls.append(entry)
            self.per_worker[worker].append(entry)
            self.lock.notify_all()
        if self.changed is not None:
            self.changed.set()

    def every_worker_ended(self, count, after=None, succeeded=False):
        """Whether each worker has ended ``count`` calls begun after mark ``after``."""
        begun = -1 if after is None else self.marks[after]
        return all(
            sum(
                1
                for entry in calls
                if entry["start"] > begun and (entry["outcome"] == "ok" or not succeeded)
            )
            >= count
            for calls in self.per_worker
        )


def outcome_of(error):
    if error is None:
        return {"outcome": "ok"}
    return {
        "outcome": "error",
        "class": type(error).__name__,
        "module": type(error).__module__,
        "message": str(error),
    }


class DriverRecords(logging.Handler):
    def __init__(self):
        super().__init__(logging.DEBUG)
        self.records = []

    def emit(self, record):
        if record.name.split(".")[0] in ("psycopg", "psycopg_pool"):
            self.records.append(f"{record.name} {record.levelname} {record.getMessage()}")


def read_line():
    return sys.stdin.readline().strip()


def say(line):
    # One write: the package's log lines, written from other threads, never split it.
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


# The threads of a handle of connect_sync.


def sync_call(memory, kind, worker, call):
    if kind == "load":
        return memory.load_sync(loaded_document(worker, call), progress=False).units_written
    if kind == "match":
        return len(memory.match_sync(**MATCH))
    if kind == "match_batch":
        return len(memory.match_batch_sync(BATCH, progress=False))
    if kind == "stream":
        return asyncio.run(first_streamed(memory))
    return len(memory.to_document_sync(source_locale="en", target_locale="fr").data)


def sync_worker(memory, tally, worker):
    for kind, call, start in tally.turns(worker):
        try:
            sync_call(memory, kind, worker, call)
            error = None
        except Exception as caught:
            error = caught
        tally.record(worker, kind, start, outcome_of(error))


def wait_sync(tally, predicate):
    with tally.lock:
        tally.lock.wait_for(predicate)


def run_sync(config, tally):
    memory = connect_sync(config["dsn"], pool_size=4, min_size=2, timeout=600.0)
    memory.setup_sync()
    memory.load_sync(SEED_DE, progress=False)
    memory.load_sync(SEED_FR, progress=False)
    threads = [
        threading.Thread(target=sync_worker, args=(memory, tally, worker))
        for worker in range(config["workers"])
    ]
    for thread in threads:
        thread.start()
    wait_sync(tally, lambda: tally.every_worker_ended(1, succeeded=True))
    say("@running")
    if config["event"] == "close":
        memory.close_sync()
        tally.mark("closed")
        wait_sync(tally, lambda: tally.every_worker_ended(1, after="closed"))
    else:
        assert read_line() == "stopped"
        tally.mark("stopped")
        wait_sync(tally, lambda: tally.every_worker_ended(1, after="stopped"))
        say("@seen")
        assert read_line() == "back"
        tally.mark("back")
        wait_sync(tally, lambda: tally.every_worker_ended(2, after="back"))
    tally.stop = True
    for thread in threads:
        thread.join()
    memory.close_sync()


async def first_streamed(memory):
    taken = 0
    async with memory.stream(source_locale="en", target_locale="fr", batch_size=7) as units:
        async for _ in units:
            taken += 1
            if taken == STREAMED_UNITS:
                break
    return taken


# The tasks of a handle of connect.


async def async_call(memory, kind, worker, call):
    if kind == "load":
        return (await memory.load(loaded_document(worker, call), progress=False)).units_written
    if kind == "match":
        return len(await memory.match(**MATCH))
    if kind == "match_batch":
        return len(await memory.match_batch(BATCH, progress=False))
    if kind == "stream":
        return await first_streamed(memory)
    return len((await memory.to_document(source_locale="en", target_locale="fr")).data)


async def async_worker(memory, tally, worker):
    for kind, call, start in tally.turns(worker):
        try:
            await async_call(memory, kind, worker, call)
            error = None
        except Exception as caught:
            error = caught
        tally.record(worker, kind, start, outcome_of(error))
        # A call refused at once never gives the loop a turn: the other tasks get theirs.
        await asyncio.sleep(0)


async def wait_async(tally, predicate):
    while not predicate():
        tally.changed.clear()
        await tally.changed.wait()


async def run_async(config, tally):
    tally.changed = asyncio.Event()
    memory = await connect(config["dsn"], pool_size=4, min_size=2, timeout=600.0)
    await memory.setup()
    await memory.load(SEED_DE, progress=False)
    await memory.load(SEED_FR, progress=False)
    tasks = [
        asyncio.create_task(async_worker(memory, tally, worker))
        for worker in range(config["workers"])
    ]
    await wait_async(tally, lambda: tally.every_worker_ended(1, succeeded=True))
    say("@running")
    if config["event"] == "close":
        await memory.close()
        tally.mark("closed")
        await wait_async(tally, lambda: tally.every_worker_ended(1, after="closed"))
    else:
        assert await asyncio.to_thread(read_line) == "stopped"
        tally.mark("stopped")
        await wait_async(tally, lambda: tally.every_worker_ended(1, after="stopped"))
        say("@seen")
        assert await asyncio.to_thread(read_line) == "back"
        tally.mark("back")
        await wait_async(tally, lambda: tally.every_worker_ended(2, after="back"))
    tally.stop = True
    await asyncio.gather(*tasks)
    await memory.close()


def main():
    config = json.loads(sys.argv[1])
    records = DriverRecords()
    if config["logging"] == "root":
        logging.basicConfig(level=logging.DEBUG, handlers=[records])
    tally = Tally(config["workers"])
    if config["handle"] == "sync":
        run_sync(config, tally)
    else:
        asyncio.run(run_async(config, tally))
    say("@report")
    say(json.dumps({"calls": tally.calls, "marks": tally.marks, "driver": records.records}))


if __name__ == "__main__":
    main()
