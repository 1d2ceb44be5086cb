# Written from pavix/_formats/_shared/json_dump.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix.data.structure import StreamingStructure as StreamingStructure

def stream_json_dump(source_json: Any) -> StreamingStructure: ...
