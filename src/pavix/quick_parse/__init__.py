"""One-call file-to-file conversions, for callers that do not need a document.

Each function checks its arguments and forwards to the conversion that does the work (the
import pipeline's conversions, the JSONL unit-stream writer or the from-JSON exports of the
TMX and XLIFF writers), whose module is loaded on the first call. ``async_`` holds the
awaitable twins.
"""

from pavix import _api

# The awaitable twins need the event loop: loaded when first asked for.
__getattr__ = _api.lazy_attributes(__name__, {"async_": "pavix.quick_parse.async_"})

__all__ = [
    "async_",
    "csv_to_xliff",
    "tmx_from_json",
    "tmx_to_csv",
    "tmx_to_json",
    "tmx_to_tmx",
    "tmx_to_xliff",
    "xliff_from_json",
    "xlsx_to_xliff",
]


def _tmx_to_json(source, output, **options):
    """Writes the units of ``source`` as JSONL to ``output`` on an event loop of its own;
    returns the path written."""
    # The event loop and the JSONL writer are imported by the first call: importing the
    # conversions (or ``pavix.convert``) loads neither.
    import asyncio

    from pavix.io.stream_json import write_pavix_json_stream

    operation = write_pavix_json_stream(source, output, **options)
    try:
        return asyncio.run(operation)
    except RuntimeError:
        operation.close()
        raise


globals().update(_api.public_functions(__name__, _api.conversion_rows(__name__)))
