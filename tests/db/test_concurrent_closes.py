"""Closes of one handle at once: from threads, tasks, a signal handler that comes while the
main thread closes, or the program's exit hook beside a thread. Every close returns, and only
once the pools are closed, however slowly they close; later calls are refused and the server
ends the handle's sessions. Each case runs in a program of its own
(concurrent_close_program.py), judged by its exit status, its stderr and the order of its
events; a program that hangs fails the test once the hang detector's time is up."""

from pathlib import Path

import pytest
from reported_program import reported

PROGRAM = Path(__file__).with_name("concurrent_close_program.py")
# How long each of the handle's connections takes to close once every close has begun: long
# beside what a close that does not wait for another takes to return.
SLOW = 0.5
# What a wait inside the program may take: a detector of a hang.
HANG = 60
CLOSED = "The translation memory handle is closed"

# (the handle, how its closes come, how many)
CASES = [
    ("sync", "threads", 2),
    ("sync", "threads", 4),
    ("sync", "threads", 8),
    ("sync", "tasks", 4),
    ("sync", "signal", 2),
    ("sync", "exit", 2),
    ("async", "tasks", 2),
    ("async", "tasks", 4),
    ("async", "tasks", 8),
    ("async", "threads", 4),
]


@pytest.mark.parametrize(
    ("handle", "way", "closers"), CASES, ids=[f"{h}-{w}-{n}" for h, w, n in CASES]
)
def test_every_close_returns_once_the_pools_are_closed(fresh_dsn, handle, way, closers):
    config = {
        "dsn": fresh_dsn,
        "handle": handle,
        "way": way,
        "closers": closers,
        "slow": SLOW,
        "hang": HANG,
    }
    report, err = reported(PROGRAM, config)
    events = report["events"]
    # The pools closed once, and every close returned after that.
    assert events[0] == "pools closed", events
    returned = [event for event in events[1:] if event[0] == "returned"]
    assert len(returned) == len(events) - 1 == closers, events
    assert report["after"] == CLOSED
    assert report["sessions"] == "ended"
    assert err == ""
