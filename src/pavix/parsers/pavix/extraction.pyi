# Written from pavix/parsers/pavix/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator

from pavix._formats.pavix.reader import ExtractItem
from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = ["PavixExtractor"]

class PavixExtractor:
    def __init__(self, filepath: str, *, eager: bool = True) -> None: ...
    def extract(self) -> Iterator[ExtractItem]: ...
    def extract_batches(self) -> Iterator[list[ExtractItem]]: ...
    def extract_async(self) -> AsyncExtractionBridge[ExtractItem]: ...
