"""The units of a JSON document dump as the from-JSON exporters write them."""

from __future__ import annotations

import os
from typing import Any

from pavix.data.structure import StreamingStructure


def stream_json_dump(source_json: Any) -> StreamingStructure:
    """The dump at ``source_json`` (a path its exporter has checked) as a stream, its units
    at the reader's default projection: nothing is checked again."""
    # The reader loads with the first export from a dump.
    from pavix._formats.pavix.importing import _stream_pavix_json_with
    from pavix._reading.projection import DEFAULT_PROJECTION

    return _stream_pavix_json_with(filepath=os.fspath(source_json), projection=DEFAULT_PROJECTION)
