# Written from pavix/parsers/csv/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.sheet import TargetExtractRow as TargetExtractRow
from pavix._formats.csv.reader import CsvExtractor as CsvExtractor
from pavix._reading.projection import ExtractItem as ExtractItem

__all__ = ["CsvExtractor", "ExtractItem", "TargetExtractRow"]
