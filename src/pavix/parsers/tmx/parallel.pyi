# Written from pavix/parsers/tmx/parallel.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.tmx.parallel import ParallelExtractItem as ParallelExtractItem
from pavix._formats.tmx.parallel import TmxParallelOptions as TmxParallelOptions
from pavix._formats.tmx.parallel import extract_tmx_parallel as extract_tmx_parallel

__all__ = ["ParallelExtractItem", "TmxParallelOptions", "extract_tmx_parallel"]
