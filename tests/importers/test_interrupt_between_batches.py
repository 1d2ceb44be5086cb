"""Ctrl-C during a whole-file import without a progress bar ends the import within a batch:
the native loop runs the signal handlers between its batches, as a bar's update would.

The child imports a CSV it reads from a pipe the test feeds. Once the child has read the
first rows (the import is running), it gets SIGINT; the test keeps feeding rows. An import
that heeds the signal stops reading, so the feeding ends on a broken pipe long before the
rows run out; one that ignores it reads every row and returns its document."""

import os
import signal
import subprocess
import sys
import textwrap

import pytest

ROW = b"u%d,source text %d,target text %d\n"
ROWS_BEFORE_SIGNAL = 20_000  # past what the pipe holds: the child is well into the import
ROWS_AT_MOST = 400_000  # far more than a batch takes after the signal

CHILD = textwrap.dedent(
    """
    import signal, sys
    from pavix.importers import {function}

    signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        document = {function}(sys.argv[1], progress=False)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    else:
        print("finished", len(document.data), flush=True)
    """
)


@pytest.mark.parametrize("function", ["import_csv"])
def test_sigint_ends_an_import_without_a_bar_within_a_batch(tmp_path, function):
    pipe = tmp_path / "rows.en-de.csv"
    os.mkfifo(pipe)
    child = subprocess.Popen(
        [sys.executable, "-c", CHILD.format(function=function), str(pipe)],
        stdout=subprocess.PIPE,
        text=True,
    )
    try:
        # Opening for writing waits for the child to open the pipe for reading.
        with open(pipe, "wb", buffering=0) as feed:
            feed.write(b"id,source,target\n")
            written = 0
            try:
                while written < ROWS_BEFORE_SIGNAL:
                    feed.write(ROW % (written, written, written))
                    written += 1
                child.send_signal(signal.SIGINT)
                while written < ROWS_AT_MOST:
                    feed.write(ROW % (written, written, written))
                    written += 1
            except BrokenPipeError:
                pass
        output, _ = child.communicate(timeout=120)
    finally:
        if child.poll() is None:
            child.kill()
        child.wait()
    assert output.split() == ["interrupted"]
    assert written < ROWS_AT_MOST
