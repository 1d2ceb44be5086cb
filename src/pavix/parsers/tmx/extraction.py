"""Re-exports ``pavix._formats.tmx.reader`` under its public path."""

from pavix._formats.tmx.reader import ExtractItem as ExtractItem
from pavix._formats.tmx.reader import TmxExtractor as TmxExtractor

__all__ = ["ExtractItem", "TmxExtractor"]
