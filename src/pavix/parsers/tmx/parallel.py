"""Re-exports ``pavix._formats.tmx.parallel`` under its public path."""

from pavix._formats.tmx.parallel import ParallelExtractItem as ParallelExtractItem
from pavix._formats.tmx.parallel import TmxParallelOptions as TmxParallelOptions
from pavix._formats.tmx.parallel import _estimated_item_bytes as _estimated_item_bytes
from pavix._formats.tmx.parallel import _iter_batches as _iter_batches
from pavix._formats.tmx.parallel import _project_batch as _project_batch
from pavix._formats.tmx.parallel import extract_tmx_parallel as extract_tmx_parallel

__all__ = ["ParallelExtractItem", "TmxParallelOptions", "extract_tmx_parallel"]
