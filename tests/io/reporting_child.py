"""A child process that prints a JSON report as its last line (a regeneration may log before
it), run with a temporary folder of the test's own and judged by its exit status, its report
and what it wrote on stderr."""

import json
import os
import subprocess
import sys


def run_reporting_child(script, arguments, temporary):
    """Runs ``script`` with ``arguments`` and TMPDIR set to ``temporary``; its report and its
    stderr, once it has exited cleanly."""
    done = subprocess.run(
        [sys.executable, "-c", script, *map(str, arguments)],
        env={**os.environ, "TMPDIR": str(temporary)},
        capture_output=True,
        text=True,
        timeout=600,
        check=False,
    )
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout.splitlines()[-1]), done.stderr
