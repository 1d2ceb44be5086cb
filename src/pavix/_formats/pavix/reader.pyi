# Written from pavix/_formats/pavix/reader.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator
from typing import TypeAlias

from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix.data.structure import Data

__all__ = ["PavixExtractor"]

ExtractItem: TypeAlias = tuple[str, Data]

class PavixExtractor:
    def __init__(self, filepath: str, *, eager: bool = True) -> None: ...
    def extract(self) -> Iterator[ExtractItem]: ...
    def extract_batches(self) -> Iterator[list[ExtractItem]]: ...
    def extract_async(self) -> AsyncExtractionBridge[ExtractItem]: ...
