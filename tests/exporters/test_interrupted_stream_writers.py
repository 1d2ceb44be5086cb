"""Ctrl-C during a TMX or XLIFF export of a streamed file ends it within a unit or two: a
native stream hands its units out without running interpreter code, so the writer itself
looks for the signal before it takes the next unit.

The child streams a file it reads from a pipe the test feeds, and writes it out. Once the
child is well into the export (the pipe has taken more than it holds), it gets SIGINT; the
test keeps feeding units. An export that heeds the signal stops reading, so the feeding ends
on a broken pipe long before the units run out; one that ignores it reads every unit. The
child reports over its standard output; it leaves no output file and nothing in its
temporary folder."""

import os
import signal
import subprocess
import sys
import textwrap

import pytest

UNITS_BEFORE_SIGNAL = 4_000  # past what the pipe holds: the child is well into the export
UNITS_AT_MOST = 200_000  # far more than a batch takes after the signal

HEADS = {
    "po": b'msgid ""\nmsgstr ""\n"Language: de\\n"\n\n',
    "tmx": (
        b'<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header srclang="en"'
        b' datatype="plaintext" segtype="sentence" adminlang="en" creationtool="t"'
        b' creationtoolversion="1" o-tmf="t"/><body>\n'
    ),
    "xliff": (
        b'<?xml version="1.0" encoding="UTF-8"?>\n<xliff version="1.2"'
        b' xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="f"'
        b' source-language="en" target-language="de" datatype="plaintext"><body>\n'
    ),
}
UNITS = {
    "po": b'msgid "source text %d"\nmsgstr "Zieltext %d"\n\n',
    "tmx": (
        b'<tu tuid="u%d"><tuv xml:lang="en"><seg>source text</seg></tuv>'
        b'<tuv xml:lang="de"><seg>Zieltext %d</seg></tuv></tu>\n'
    ),
    "xliff": (
        b'<trans-unit id="u%d"><source>source text</source>'
        b"<target>Zieltext %d</target></trans-unit>\n"
    ),
}

CHILD = textwrap.dedent(
    """
    import signal, sys
    import pavix

    signal.signal(signal.SIGINT, signal.default_int_handler)
    document = getattr(pavix.stream, sys.argv[1])(sys.argv[2], progress=False)
    try:
        getattr(pavix.write, sys.argv[3])(document, sys.argv[4])
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    else:
        print("finished", flush=True)
    """
)


@pytest.mark.parametrize(
    ("source", "writer"),
    [("po", "xliff"), ("po", "tmx"), ("tmx", "xliff"), ("xliff", "tmx"), ("tmx", "tmx")],
)
def test_sigint_ends_a_streamed_export_within_a_batch(tmp_path, source, writer):
    pipe = tmp_path / f"units.{source}"
    os.mkfifo(pipe)
    out = tmp_path / "out"
    out.mkdir()
    scratch = tmp_path / "scratch"
    scratch.mkdir()
    target = out / f"written.{writer}"
    child = subprocess.Popen(
        [sys.executable, "-c", CHILD, source, str(pipe), writer, str(target)],
        stdout=subprocess.PIPE,
        text=True,
        env={**os.environ, "TMPDIR": str(scratch)},
    )
    written = 0
    try:
        # Opening for writing waits for the child to open the pipe for reading.
        with open(pipe, "wb", buffering=0) as feed:
            try:
                feed.write(HEADS[source])
                while written < UNITS_BEFORE_SIGNAL:
                    feed.write(UNITS[source] % (written, written))
                    written += 1
                child.send_signal(signal.SIGINT)
                while written < UNITS_AT_MOST:
                    feed.write(UNITS[source] % (written, written))
                    written += 1
            except BrokenPipeError:
                pass
        output, _ = child.communicate(timeout=120)
    finally:
        if child.poll() is None:
            child.kill()
        child.wait()
    assert output.split() == ["interrupted"]
    assert written < UNITS_AT_MOST
    assert list(out.iterdir()) == []  # neither the target nor its temporary file
    assert list(scratch.iterdir()) == []  # no spool left behind
