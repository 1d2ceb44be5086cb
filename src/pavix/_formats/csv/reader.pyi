# Written from pavix/_formats/csv/reader.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.sheet import TargetExtractRow as TargetExtractRow
from pavix._reading.projection import ExtractItem as ExtractItem
from pavix.parsers.csv.extraction import CsvExtractor as CsvExtractor

__all__ = ["CsvExtractor", "ExtractItem", "TargetExtractRow"]
