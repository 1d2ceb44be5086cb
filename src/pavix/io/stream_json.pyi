# Written from pavix/io/stream_json.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.jsonl.writer import DEFAULT_JSON_CONTEXT as DEFAULT_JSON_CONTEXT
from pavix._formats.jsonl.writer import PavixJsonContext as PavixJsonContext
from pavix._formats.jsonl.writer import write_pavix_json_stream as write_pavix_json_stream

__all__ = ["DEFAULT_JSON_CONTEXT", "PavixJsonContext", "write_pavix_json_stream"]
