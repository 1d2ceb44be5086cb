# Written from pavix/_formats/jsonl/writer.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.io.stream_json import PavixJsonContext as PavixJsonContext
from pavix.io.stream_json import write_pavix_json_stream as write_pavix_json_stream

__all__ = ["DEFAULT_JSON_CONTEXT", "PavixJsonContext", "write_pavix_json_stream"]

DEFAULT_JSON_CONTEXT: tuple[PavixJsonContext, ...]
