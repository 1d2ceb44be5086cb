"""Re-exports ``pavix._formats.pavix.reader`` under its public path."""

from pavix._formats.pavix.reader import _ASYNC_BATCH_SIZE as _ASYNC_BATCH_SIZE
from pavix._formats.pavix.reader import _NATIVE_BATCH_SIZE as _NATIVE_BATCH_SIZE
from pavix._formats.pavix.reader import PavixExtractor as PavixExtractor

__all__ = ["PavixExtractor"]
