# Written from pavix/parsers/tmx/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.tmx.reader import ExtractItem as ExtractItem
from pavix._formats.tmx.reader import TmxExtractor as TmxExtractor

__all__ = ["ExtractItem", "TmxExtractor"]
