"""Run by test_forked_handle.py in a fresh interpreter: a program makes a memory handle
(``connect_sync``, or ``connect`` inside its event loop), uses it until its connection holds
prepared statements, and forks a child: by multiprocessing's fork start (the child ends without
the program's exit hooks) or by os.fork (the child ends as a program ends, its exit hooks run,
as in a pre-forking server; a child forked inside the program's running loop works on a thread
of its own and leaves by os._exit). The child calls the handle it inherited, closes or drops or
keeps it, and connects a handle of its own; the parent then reads its handle's server sessions
and calls its handle again.

Argument: a JSON object with ``dsn``, ``handle`` ("sync" or "async"), ``fork``
("multiprocessing" or "os.fork"), ``child`` (what the child does with the handle it
inherited once refused: "closes" and drops it, "drops" it unclosed, or "keeps" it to its exit;
a child of an async handle closes it) and ``hang`` (seconds after which the child counts as
hung).
Last on stdout comes one line, "@report " and a JSON object: the child's outcomes and exit
status, the events in the order the parent saw them, the parent's server sessions before the
fork and once the child has ended, and the parent's outcomes after.
"""

import asyncio
import gc
import json
import multiprocessing
import os
import select
import signal
import sys
import threading
from pathlib import Path

import psycopg
from psycopg.conninfo import make_conninfo

sys.path.insert(0, str(Path(__file__).parent))

from tm_documents import document  # noqa: E402

from pavix.db.connection import connect, connect_sync  # noqa: E402

QUERY = {"source": "Open the file", "source_locale": "en", "target_locale": "de"}
SEED = document([("k0", "Open the file", "Datei öffnen"), ("k1", "Close", "Schließen")])
# Enough runs of one match for the driver to prepare its statements on the parent's session.
WARM_CALLS = 8
# The sessions of the parent's handle, named by the application name its connections carry.
PARENT = "forked-handle-parent"
SESSIONS = (
    "SELECT pid, backend_start::text, state_change::text, query FROM pg_stat_activity"
    " WHERE datname = current_database() AND application_name = %s ORDER BY pid"
)


def outcome(run):
    try:
        return {"ok": run()}
    except Exception as error:
        return {"class": type(error).__name__, "message": str(error)}


async def outcome_of(awaitable):
    try:
        return {"ok": await awaitable}
    except Exception as error:
        return {"class": type(error).__name__, "message": str(error)}


def translations(found):
    return [result.translation for result in found]


async def first_streamed(memory):
    async with memory.stream(source_locale="en", target_locale="de") as units:
        return [key async for key, _ in units]


# The child's calls.


# What the child keeps to its end, as a server's module keeps the handle it made at import.
KEPT = []


def child_sync(memory, dsn, ending):
    done = {
        "match": outcome(lambda m=memory: translations(m.match_sync(**QUERY))),
        "load": outcome(lambda m=memory: m.load_sync(SEED, progress=False).units_written),
        "stream": outcome(lambda m=memory: asyncio.run(first_streamed(m))),
    }
    if ending == "closes":
        done["close"] = outcome(memory.close_sync)
    if ending == "keeps":
        KEPT.append(memory)
    del memory
    gc.collect()
    own = connect_sync(dsn, min_size=1)
    done["own handle"] = outcome(lambda: translations(own.match_sync(**QUERY)))
    own.close_sync()
    return done


async def child_async(memory, dsn):
    async def matched(handle):
        return translations(await handle.match(**QUERY))

    async def loaded(handle):
        return (await handle.load(SEED, progress=False)).units_written

    done = {
        "match": await outcome_of(matched(memory)),
        "load": await outcome_of(loaded(memory)),
        "stream": await outcome_of(first_streamed(memory)),
        "close": await outcome_of(memory.close()),
    }
    del memory
    gc.collect()
    own = await connect(dsn, min_size=1)
    done["own handle"] = await outcome_of(matched(own))
    await own.close()
    return done


def in_child(config, memory, pipe):
    if config["handle"] == "sync":
        done = child_sync(memory, config["dsn"], config["child"])
    else:
        done = asyncio.run(child_async(memory, config["dsn"]))
    pipe.send(done)
    pipe.close()


# The parent's side of the fork.


def fork(config, memory, events):
    """Forks the child, on the program's main thread (as a server forks its workers); returns
    what waits for its outcomes and its end."""
    theirs, ours = multiprocessing.Pipe(duplex=False)
    events.append("fork")
    if config["fork"] == "multiprocessing":
        child = multiprocessing.get_context("fork").Process(
            target=in_child, args=(config, memory, ours)
        )
        child.start()
        ours.close()
        return lambda: waited(config, theirs, lambda: process_status(child, config, events), events)
    pid = os.fork()
    if pid == 0:
        theirs.close()
        if config["handle"] == "async":
            # Forked inside the program's running loop, which the child's main thread still
            # holds: the child works on a thread of its own and leaves by os._exit, so no copy
            # of the parent's loop is collected here (its self-pipe is the parent's).
            worker = threading.Thread(target=in_child, args=(config, memory, ours))
            worker.start()
            worker.join()
            sys.stdout.flush()
            sys.stderr.flush()
            os._exit(0)
        in_child(config, memory, ours)
        sys.exit(0)  # as a program ends: its exit hooks run
    ours.close()
    return lambda: waited(config, theirs, lambda: exit_status(pid, config["hang"], events), events)


def waited(config, theirs, status_of, events):
    """The child's outcomes and exit status, each waited for within the hang bound."""
    done = theirs.recv() if theirs.poll(config["hang"]) else None
    status = status_of()
    events.append(("child said", done is not None))
    events.append(("child ended", status))
    return done, status


def process_status(child, config, events):
    child.join(config["hang"])
    if child.exitcode is None:
        child.kill()
        child.join()
        events.append("child hung")
    return child.exitcode


def exit_status(pid, hang, events):
    """The child's exit status, waited for as an event on its process descriptor."""
    descriptor = os.pidfd_open(pid)
    try:
        ended, _, _ = select.select([descriptor], [], [], hang)
        if not ended:
            os.kill(pid, signal.SIGKILL)
            events.append("child hung")
        _, status = os.waitpid(pid, 0)
    finally:
        os.close(descriptor)
    return os.waitstatus_to_exitcode(status)


def parents(dsn):
    return make_conninfo(dsn, application_name=PARENT)


def sessions(dsn):
    """Read on a connection of its own, opened for the reading: no connection of the program's
    is open across the fork, whose child unwinds the program's stack as it ends."""
    with psycopg.connect(dsn, autocommit=True) as observer:
        return [list(row) for row in observer.execute(SESSIONS, (PARENT,)).fetchall()]


def run_sync(config, report):
    memory = connect_sync(parents(config["dsn"]), pool_size=1, min_size=1)
    memory.setup_sync()
    memory.load_sync(SEED, progress=False)
    for _ in range(WARM_CALLS):
        memory.match_sync(**QUERY)
    report["before"] = sessions(config["dsn"])
    report["child"], report["status"] = fork(config, memory, report["events"])()
    report["after"] = sessions(config["dsn"])
    report["parent"] = outcome(
        lambda: {
            "match": [translations(memory.match_sync(**QUERY)) for _ in range(3)],
            "match_batch": [
                translations(f) for f in memory.match_batch_sync([QUERY], progress=False)
            ],
            "load": memory.load_sync(SEED, progress=False).units_written,
        }
    )
    report["events"].append("parent served")
    memory.close_sync()


async def run_async(config, report):
    memory = await connect(parents(config["dsn"]), pool_size=1, min_size=1)
    await memory.setup()
    await memory.load(SEED, progress=False)
    for _ in range(WARM_CALLS):
        await memory.match(**QUERY)
    report["before"] = sessions(config["dsn"])
    wait_for_child = fork(config, memory, report["events"])
    report["child"], report["status"] = await asyncio.to_thread(wait_for_child)
    report["after"] = sessions(config["dsn"])

    async def served():
        return {
            "match": [translations(await memory.match(**QUERY)) for _ in range(3)],
            "match_batch": [
                translations(f) for f in await memory.match_batch([QUERY], progress=False)
            ],
            "load": (await memory.load(SEED, progress=False)).units_written,
        }

    report["parent"] = await outcome_of(served())
    report["events"].append("parent served")
    await memory.close()


def main():
    config = json.loads(sys.argv[1])
    report = {"events": []}
    if config["handle"] == "sync":
        run_sync(config, report)
    else:
        asyncio.run(run_async(config, report))
    sys.stdout.write("@report " + json.dumps(report) + "\n")


if __name__ == "__main__":
    main()
