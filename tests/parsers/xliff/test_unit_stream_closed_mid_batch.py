"""The XLIFF unit stream closed by another thread while it reads a batch: the close is refused
and changes nothing, so the reader gets every unit instead of the stream ending after that
batch as if the file ended there. Runs in a child process judged by its exit status (see
mid_call_close)."""

from mid_call_close import BORROWED, run_child

from pavix.data.structure import BaseStructure, Data
from pavix.exporters import export_xliff

UNITS = 600  # more than two batches of records

CHILD = """
import sys
from mid_call_close import close_while_inside, pause
from pavix._formats.xliff.reader import XliffExtractor
from pavix.pavixcore import xliff as native

extractor = XliffExtractor(sys.argv[1])
reader = extractor._ensure_native_reader()

class PausingReader:
    # The native reader, pausing in its first batch: inside the stream's next().
    def __getattr__(self, name):
        return getattr(reader, name)

    def read_batch(self, size):
        pause()
        return reader.read_batch(size)

extractor._ensure_native_reader = PausingReader
stream = native.UnitStream(extractor)
close_while_inside(lambda: stream, lambda: [unit_id for unit_id, _ in stream])
"""


def test_close_mid_batch_is_refused_and_every_unit_read(tmp_path):
    data = {f"u{n}": Data(f"Source {n}", f"Ziel {n}") for n in range(UNITS)}
    path = tmp_path / "units.xlf"
    export_xliff(BaseStructure(source_locale="en", target_locale="de", data=data), path)
    report = run_child(CHILD, str(path))
    assert report["close"] == BORROWED
    assert report["error"] is None
    assert report["result"] == list(data)
