"""Run by test_concurrent_closes.py in a fresh interpreter: several closes of one handle at once,
while the pools' close is slow. The program connects a handle, then makes each of its
connections take a while to close once every close has begun (a stand-in for a slow server or
network, put in place of the driver's own close here, in the program), and closes the handle
in several ways at once. It reports the events in the order they came: each close's return and
the end of the pools' close.

Argument: a JSON object with ``dsn``, ``handle`` ("sync": made by ``connect_sync``; "async":
made by ``connect`` on the program's loop), ``way`` ("threads": ``close_sync`` from as many
threads; "tasks": ``await close()`` from as many tasks of the program's loop; "signal": the
main thread's ``close_sync`` and, while it waits, a signal handler's; "exit": a daemon
thread's ``close_sync`` and the program's own exit hook's), ``closers`` (how many closes),
``slow`` (how long a connection takes to close, in seconds) and ``hang`` (how long a wait may
take before it counts as hung).
Last on stdout comes one line, "@report " and a JSON object: the events, what a call on the
closed handle raised, and whether the server ended the handle's sessions.
"""

import asyncio
import atexit
import json
import logging
import signal
import sys
import threading

import psycopg
from psycopg.conninfo import make_conninfo
from psycopg_pool import AsyncConnectionPool
from server_sessions import sessions_once_settled

from pavix._reporting.logger import logger
from pavix.db.connection import connect, connect_sync

APPLICATION = "concurrent-close"
QUERY = {"source": "Open", "source_locale": "en", "target_locale": "de"}


class Begun(logging.Handler):
    """Counts the closes that have begun (each logs this line as it begins), and lets a task
    of any loop wait for a count."""

    def __init__(self):
        super().__init__(logging.INFO)
        self.counting = threading.Lock()
        self.count = 0
        self.waiting = []

    def emit(self, record):
        if record.getMessage() != "Closing database connection pools":
            return
        with self.counting:
            self.count += 1
            ready = [waiter for waiter in self.waiting if self.count >= waiter[2]]
            self.waiting = [waiter for waiter in self.waiting if waiter not in ready]
        for loop, event, _ in ready:
            loop.call_soon_threadsafe(event.set)

    async def reached(self, n):
        event = asyncio.Event()
        with self.counting:
            if self.count >= n:
                return
            self.waiting.append((asyncio.get_running_loop(), event, n))
        await event.wait()


def slow_closes(config, events, begun):
    """Once armed, a connection of the handle closes only after every close has begun, and
    then slowly; the pool's close notes its end."""
    armed = threading.Event()
    close_connection = psycopg.AsyncConnection.close
    close_pool = AsyncConnectionPool.close

    async def slow_connection_close(self):
        if armed.is_set():
            await asyncio.wait_for(begun.reached(config["closers"]), config["hang"])
            await asyncio.sleep(config["slow"])
        await close_connection(self)

    async def noted_pool_close(self, *args, **kwargs):
        was_open = not self.closed
        await close_pool(self, *args, **kwargs)
        if was_open and armed.is_set():
            events.append("pools closed")

    psycopg.AsyncConnection.close = slow_connection_close
    AsyncConnectionPool.close = noted_pool_close
    return armed


def sessions(dsn, hang):
    """Whether the server ends the handle's sessions (it does so just after they close)."""
    return "ended" if sessions_once_settled(dsn, APPLICATION, 0, hang) == 0 else "still open"


def closed_error(call):
    try:
        call()
    except ValueError as error:
        return str(error)
    return "served"


def closing_threads(memory, events, n, daemon=False):
    def close(number):
        memory.close_sync()
        events.append(["returned", f"thread {number}"])

    threads = [threading.Thread(target=close, args=(number,), daemon=daemon) for number in range(n)]
    for thread in threads:
        thread.start()
    return threads


async def closing_tasks(memory, events, n):
    async def close(number):
        await memory.close()
        events.append(["returned", f"task {number}"])

    await asyncio.gather(*(close(number) for number in range(n)))


def sync_handle(config, report, armed):
    events, n = report["events"], config["closers"]
    memory = connect_sync(make_conninfo(config["dsn"], application_name=APPLICATION), min_size=2)
    memory.setup_sync()
    armed.set()
    way = config["way"]
    if way == "threads":
        for thread in closing_threads(memory, events, n):
            thread.join()
    elif way == "tasks":
        asyncio.run(closing_tasks(memory, events, n))
    elif way == "signal":

        def handler(signum, frame):
            memory.close_sync()
            events.append(["returned", "signal handler"])

        signal.signal(signal.SIGUSR1, handler)

        async def signal_once_begun():
            await begun.reached(1)
            signal.pthread_kill(threading.main_thread().ident, signal.SIGUSR1)

        sender = threading.Thread(target=asyncio.run, args=(signal_once_begun(),))
        sender.start()
        memory.close_sync()
        events.append(["returned", "main thread"])
        sender.join()
    elif way == "exit":
        (thread,) = closing_threads(memory, events, 1, daemon=True)

        def at_exit():
            memory.close_sync()
            events.append(["returned", "exit hook"])
            thread.join()
            finish(config, memory, report)

        atexit.register(at_exit)
        return
    finish(config, memory, report)


def finish(config, memory, report):
    report["after"] = closed_error(lambda: memory.match_sync(**QUERY))
    report["sessions"] = sessions(config["dsn"], config["hang"])
    sys.stdout.write("@report " + json.dumps(report) + "\n")
    sys.stdout.flush()


async def async_handle(config, report, armed):
    events, n = report["events"], config["closers"]
    memory = await connect(make_conninfo(config["dsn"], application_name=APPLICATION), min_size=2)
    await memory.setup()
    armed.set()
    if config["way"] == "tasks":
        await closing_tasks(memory, events, n)
    else:
        # close_sync from other threads, while this loop (the pools' own) runs.
        threads = closing_threads(memory, events, n)
        await asyncio.to_thread(lambda: [thread.join() for thread in threads])
    try:
        await memory.match(**QUERY)
        report["after"] = "served"
    except ValueError as error:
        report["after"] = str(error)
    report["sessions"] = await asyncio.to_thread(sessions, config["dsn"], config["hang"])
    sys.stdout.write("@report " + json.dumps(report) + "\n")


if __name__ == "__main__":
    config = json.loads(sys.argv[1])
    report = {"events": []}
    begun = Begun()
    logger.addHandler(begun)
    logger.setLevel(logging.INFO)
    logger.propagate = False
    armed = slow_closes(config, report["events"], begun)
    if config["handle"] == "sync":
        sync_handle(config, report, armed)
    else:
        asyncio.run(async_handle(config, report, armed))
