"""The incremental JSON reader called by a second thread while a read is inside the
stream's read(): the second call is refused and changes nothing, so the first read gets
the whole text instead of scanning a chunk the second call replaced. The reader is the
caller's own, read by its own methods or walked by the dump iterator or the JSON i18n leaf
walk. Runs in a child process judged by its exit status (see mid_call_close)."""

import json

import pytest
from mid_call_close import BORROWED, run_child

DOCUMENT = {f"key{n}": {"source": f"Source text {n}", "target": f"Zieltext {n}"} for n in range(6)}

CHILD = f"""
import io
import sys
from mid_call_close import close_while_inside, frame_local, pause
from pavix._formats.pavix import dump_stream
from pavix._formats.pavix.dump_stream import _JsonStreamReader, _iter_data_object
from pavix.parsers.json_i18n.streaming import _expect_object_root, _iter_object

dump_stream._READ_CHUNK_CHARS = 16

# The check of the root reads one chunk; the others have scanned into the text by the third.
PAUSING_READ = 1 if sys.argv[1] == "object root" else 3

class PausingStream(io.StringIO):
    reads = 0

    def read(self, size=-1):
        self.reads += 1
        if self.reads == PAUSING_READ:
            pause()
        return super().read(size)

CALLS = {{
    "read_value": lambda reader: reader.read_value(),
    "dump units": lambda reader: [(key, data.source) for key, data in _iter_data_object(reader)],
    "leaf walk": lambda reader: [(path, text) for path, text in _iter_object(reader, (), 0)],
    "object root": _expect_object_root,
}}

def consume():
    reader = _JsonStreamReader(PausingStream({json.dumps(json.dumps(DOCUMENT))}, newline=""))
    return CALLS[sys.argv[1]](reader)

close_while_inside(lambda: frame_local("consume", "reader"), consume, sys.argv[2])
"""

EXPECTED = {
    "read_value": DOCUMENT,
    "dump units": [(key, data["source"]) for key, data in DOCUMENT.items()],
    "leaf walk": [
        ((key, field), text) for key, data in DOCUMENT.items() for field, text in data.items()
    ],
    "object root": None,
}


@pytest.mark.parametrize("call", list(EXPECTED))
@pytest.mark.parametrize("method", ["read_value", "skip_whitespace", "take"])
def test_another_threads_read_is_refused_and_the_call_reads_everything(call, method):
    report = run_child(CHILD, call, method)
    assert report["close"] == BORROWED
    assert report["error"] is None
    # The report is JSON: tuples come back as lists.
    assert report["result"] == json.loads(json.dumps(EXPECTED[call]))
