# Written from pavix/_formats/tmx/parallel.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import Data
from pavix.parsers.tmx.parallel import TmxParallelOptions as TmxParallelOptions
from pavix.parsers.tmx.parallel import extract_tmx_parallel as extract_tmx_parallel

__all__ = ["ParallelExtractItem", "TmxParallelOptions", "extract_tmx_parallel"]

ParallelExtractItem: TypeAlias = tuple[str, Data]
