"""A close cancelled while it waits for a call in flight still closes the handle: new calls are
refused at once, the call in flight ends with its own result, and the handle's server sessions
end once it has. Each case runs in a program of its own (cancelled_close_program.py), judged by
its exit status, the order of its events and the server's list of sessions."""

from pathlib import Path

import pytest
from reported_program import reported

PROGRAM = Path(__file__).with_name("cancelled_close_program.py")
# What a step may take at most: a detector of a hang.
STEP_HANG = 60
CLOSED = "The translation memory handle is closed"


@pytest.mark.parametrize("handle", ["async", "sync"])
def test_a_cancelled_close_still_closes_once_the_calls_end(fresh_dsn, handle):
    report, err = reported(PROGRAM, {"dsn": fresh_dsn, "handle": handle, "hang": STEP_HANG})
    assert report == [
        "call waits",
        "close begun",
        "close cancelled",
        ["new call refused", CLOSED],
        ["sessions open", True],
        "lock released",
        ["call ended", ["k0"]],
        "sessions released",
    ]
    assert err == ""
