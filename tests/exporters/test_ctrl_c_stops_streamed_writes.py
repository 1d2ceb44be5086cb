"""Ctrl-C during a TMX or XLIFF export of a streamed file stops it within a batch, leaving no
output file and no spool behind.

The child streams a large regular file and hands the writer the stream's units through a
pipeline of C iterators (no interpreter code runs while the writer pulls a unit, so only the
writer itself can notice the signal). The child keeps SIGINT blocked; at a chosen point of the
pipeline it reports "ready", the parent sends SIGINT (left pending), says so, and the pipeline
unblocks the signal with a plain C call, so the signal arrives at a known unit. The child
reports how many units the writer took after that point.

A PO source takes the export that keeps the catalogue's data: its units wait in a spool and
are written out once the stream ends, so a signal that arrives with the last unit must stop
that write-out too."""

import os
import re
import signal
import subprocess
import sys
import textwrap
import threading

import pytest

UNITS = 200_000
SIGNAL_AFTER = 5_000
# The writers take units from a stream in batches of 512 and look for Ctrl-C at least once
# per batch.
BATCH_UNITS = 512

HEADS = {
    "pavix": (
        '@pavix 1\ndocument {\n  source_locale = "en"\n  target_locale = "de"\n'
        '  target_locales = ["de"]\n}\n\n'
    ),
    "po": (
        'msgid ""\nmsgstr ""\n"Language: de\\n"\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
    ),
    "tmx": (
        '<?xml version="1.0" encoding="UTF-8"?>\n<tmx version="1.4"><header srclang="en"'
        ' datatype="plaintext" segtype="sentence" adminlang="en" creationtool="t"'
        ' creationtoolversion="1" o-tmf="t"/><body>\n'
    ),
    "xliff": (
        '<?xml version="1.0" encoding="UTF-8"?>\n<xliff version="1.2"'
        ' xmlns="urn:oasis:names:tc:xliff:document:1.2"><file original="f"'
        ' source-language="en" target-language="de" datatype="plaintext"><body>\n'
    ),
}
UNIT = {
    "pavix": (
        'unit "u{0}" {{\n  source = "source text {0}"\n  target = "Zieltext {0}"\n'
        "  status = translated\n}}\n\n"
    ),
    "po": 'msgid "source text {0}"\nmsgstr "Zieltext {0}"\n\n',
    "tmx": (
        '<tu tuid="u{0}"><tuv xml:lang="en"><seg>source text {0}</seg></tuv>'
        '<tuv xml:lang="de"><seg>Zieltext {0}</seg></tuv></tu>\n'
    ),
    "xliff": (
        '<trans-unit id="u{0}"><source>source text {0}</source>'
        "<target>Zieltext {0}</target></trans-unit>\n"
    ),
}
TAILS = {"pavix": "", "po": "", "tmx": "</body></tmx>\n", "xliff": "</body></file></xliff>\n"}

CHILD = textwrap.dedent(
    """
    import ctypes, itertools, operator, signal, sys
    import pavix
    from pavix.data.structure import StreamingStructure

    source_format, source, writer, target, signal_after = sys.argv[1:6]
    signal.signal(signal.SIGINT, signal.default_int_handler)
    signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})

    libc = ctypes.CDLL(None)
    sigint_only = ctypes.create_string_buffer(128)  # a sigset_t
    libc.sigemptyset(sigint_only)
    libc.sigaddset(sigint_only, signal.SIGINT)


    def ready():
        print("ready", flush=True)
        sys.stdin.readline()  # the parent has sent SIGINT; it waits, blocked
        yield from ()


    # pthread_sigmask called from C: the pending SIGINT arrives without running interpreter
    # code; the call returns 0, which filter drops, so this yields no item.
    unblock = filter(None, map(libc.pthread_sigmask, [signal.SIG_UNBLOCK], [sigint_only], [None]))

    document = getattr(pavix.stream, source_format)(source)
    pulls = itertools.count()  # its repr shows the units taken from the stream
    units = map(operator.itemgetter(1), zip(pulls, document.items))
    first = units if signal_after == "end" else itertools.islice(units, int(signal_after))
    rest = [] if signal_after == "end" else units
    fields = {name: getattr(document, name) for name in StreamingStructure.__match_args__}
    fields["items"] = itertools.chain(first, ready(), unblock, rest)
    streamed = StreamingStructure(**fields)
    try:
        getattr(pavix.write, writer)(streamed, target)
    except KeyboardInterrupt:
        print("interrupted", repr(pulls), flush=True)
    else:
        print("finished", repr(pulls), flush=True)
    """
)


def write_source(path, source_format):
    with open(path, "w", encoding="utf-8") as out:
        out.write(HEADS[source_format])
        for number in range(UNITS):
            out.write(UNIT[source_format].format(number))
        out.write(TAILS[source_format])


def run_child(tmp_path, source_format, writer, signal_after):
    source = tmp_path / f"source.{source_format}"
    write_source(source, source_format)
    out = tmp_path / "out"
    out.mkdir()
    scratch = tmp_path / "scratch"
    scratch.mkdir()
    with subprocess.Popen(
        [
            sys.executable,
            "-c",
            CHILD,
            source_format,
            str(source),
            writer,
            str(out / f"written.{writer}"),
            str(signal_after),
        ],
        stdin=subprocess.PIPE,
        stdout=subprocess.PIPE,
        text=True,
        env={**os.environ, "TMPDIR": str(scratch)},
    ) as child:
        guard = threading.Timer(300, child.kill)  # a hung child fails the test, never blocks it
        guard.start()
        try:
            assert child.stdout.readline() == "ready\n"
            os.kill(child.pid, signal.SIGINT)
            child.stdin.write("sent\n")
            child.stdin.flush()
            report = child.stdout.read()
        finally:
            guard.cancel()
            if child.poll() is None:
                child.kill()
    outcome, pulls = re.fullmatch(r"(\w+) count\((\d+)\)\n", report).groups()
    return outcome, int(pulls), sorted(os.listdir(out)), sorted(os.listdir(scratch))


# PO and interchange streams hand out units natively: only the writer can notice the signal.
# A PO source keeps its catalogue's data (and makes a catalogue again); the others take the
# plain writers.
WRITES = [
    ("po", "xliff"),
    ("po", "tmx"),
    ("po", "po"),
    ("pavix", "xliff"),
    ("pavix", "tmx"),
    ("tmx", "xliff"),
    ("xliff", "tmx"),
]


@pytest.mark.parametrize(("source_format", "writer"), WRITES)
def test_sigint_stops_a_streamed_write_within_a_batch(tmp_path, source_format, writer):
    outcome, pulls, output, spool = run_child(tmp_path, source_format, writer, SIGNAL_AFTER)
    assert outcome == "interrupted"
    assert pulls - SIGNAL_AFTER <= BATCH_UNITS  # units the writer took after the signal
    assert output == []  # neither the target nor its temporary file
    assert spool == []


@pytest.mark.parametrize(("source_format", "writer"), WRITES)
def test_sigint_with_the_last_unit_stops_before_the_file_is_written(
    tmp_path, source_format, writer
):
    outcome, pulls, output, spool = run_child(tmp_path, source_format, writer, "end")
    assert outcome == "interrupted"
    assert pulls == UNITS + 1  # the stream was read to its end, one pull finding it over
    assert output == []
    assert spool == []
