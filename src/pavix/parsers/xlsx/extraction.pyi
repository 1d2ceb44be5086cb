# Written from pavix/parsers/xlsx/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.sheet import TargetExtractRow as TargetExtractRow
from pavix._formats.xlsx.reader import XlsxExtractor as XlsxExtractor
from pavix._reading.projection import ExtractItem as ExtractItem

__all__ = ["ExtractItem", "TargetExtractRow", "XlsxExtractor"]
