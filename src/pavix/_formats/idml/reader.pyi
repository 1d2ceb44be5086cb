# Written from pavix/_formats/idml/reader.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import Data
from pavix.parsers.idml.extraction import IdmlExtractor as IdmlExtractor

__all__ = ["IdmlExtractor"]

ExtractItem: TypeAlias = tuple[str, Data]
