"""Runs a test's program in a fresh interpreter and reads what it reports: its last line that
begins "@report ", a JSON value, once it has exited with status 0; a program that outlives the
hang detector fails the test."""

import json
import subprocess
import sys

import pytest

# What a program may take as a whole: a detector of a hang, generous for a loaded machine.
PROGRAM_HANG = 240


def reported(program, config):
    """The report of ``program`` run with ``config`` (JSON) as its argument, and its stderr."""
    try:
        ran = subprocess.run(
            [sys.executable, str(program), json.dumps(config)],
            capture_output=True,
            text=True,
            timeout=PROGRAM_HANG,
        )
    except subprocess.TimeoutExpired as hung:
        pytest.fail(f"the program hung: {hung.stdout}{hung.stderr}")
    assert ran.returncode == 0, ran.stderr
    (line,) = [line for line in ran.stdout.splitlines() if line.startswith("@report ")]
    return json.loads(line.removeprefix("@report ")), ran.stderr
