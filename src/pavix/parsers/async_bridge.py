"""Re-exports ``pavix._reading.async_bridge`` under its public path."""

from pavix._reading.async_bridge import AsyncExtractionBatch as AsyncExtractionBatch
from pavix._reading.async_bridge import AsyncExtractionBridge as AsyncExtractionBridge

__all__ = ["AsyncExtractionBatch", "AsyncExtractionBridge"]
