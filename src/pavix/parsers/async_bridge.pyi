# Written from pavix/parsers/async_bridge.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._reading.async_bridge import AsyncExtractionBatch as AsyncExtractionBatch
from pavix._reading.async_bridge import AsyncExtractionBridge as AsyncExtractionBridge

__all__ = ["AsyncExtractionBatch", "AsyncExtractionBridge"]
