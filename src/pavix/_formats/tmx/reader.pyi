# Written from pavix/_formats/tmx/reader.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import Data
from pavix.parsers.tmx.extraction import TmxExtractor as TmxExtractor

__all__ = ["ExtractItem", "TmxExtractor"]

ExtractItem: TypeAlias = tuple[str, Data]
