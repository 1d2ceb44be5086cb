"""A close cancelled while it waits for a call in flight still closes the handle: new calls are
refused at once, the call in flight ends with its own result, and the handle's server sessions
end once it has. Each case runs in a program of its own (cancelled_close_program.py), judged by
its exit status, the order of its events and the server's list of sessions."""

import json
import subprocess
import sys
from pathlib import Path

import pytest

PROGRAM = Path(__file__).with_name("cancelled_close_program.py")
# What a step may take at most, and the program as a whole: detectors of a hang.
STEP_HANG = 60
PROGRAM_HANG = 240
CLOSED = "The translation memory handle is closed"


@pytest.mark.parametrize("handle", ["async", "sync"])
def test_a_cancelled_close_still_closes_once_the_calls_end(fresh_dsn, handle):
    config = {"dsn": fresh_dsn, "handle": handle, "hang": STEP_HANG}
    try:
        ran = subprocess.run(
            [sys.executable, str(PROGRAM), json.dumps(config)],
            capture_output=True,
            text=True,
            timeout=PROGRAM_HANG,
        )
    except subprocess.TimeoutExpired as hung:
        pytest.fail(f"the program hung: {hung.stdout}{hung.stderr}")
    assert ran.returncode == 0, ran.stderr
    (line,) = [line for line in ran.stdout.splitlines() if line.startswith("@report ")]
    assert json.loads(line.removeprefix("@report ")) == [
        "call waits",
        "close begun",
        "close cancelled",
        ["new call refused", CLOSED],
        ["sessions open", True],
        "lock released",
        ["call ended", ["k0"]],
        "sessions released",
    ]
    assert ran.stderr == ""
