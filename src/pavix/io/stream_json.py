"""The JSONL unit stream: one compact JSON object per unit, written in document order.

Units are read from an asynchronous unit stream, collected 256 at a time, encoded natively a
batch per call and written a batch at a time on a worker thread, inside an atomic output: a
failure or cancellation anywhere leaves no partial file and any earlier file unchanged.
"""

from pavix._formats.jsonl.writer import DEFAULT_JSON_CONTEXT as DEFAULT_JSON_CONTEXT
from pavix._formats.jsonl.writer import PavixJsonContext as PavixJsonContext
from pavix._formats.jsonl.writer import write_pavix_json_stream as write_pavix_json_stream

__all__ = ["DEFAULT_JSON_CONTEXT", "PavixJsonContext", "write_pavix_json_stream"]
