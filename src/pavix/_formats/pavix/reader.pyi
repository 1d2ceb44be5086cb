# Written from pavix/_formats/pavix/reader.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import Data
from pavix.parsers.pavix.extraction import PavixExtractor as PavixExtractor

__all__ = ["PavixExtractor"]

ExtractItem: TypeAlias = tuple[str, Data]
