"""Re-exports ``pavix._formats.csv.reader`` under its public path."""

from pavix._formats.csv.reader import CsvExtractor as CsvExtractor
from pavix._formats.csv.reader import ExtractItem as ExtractItem
from pavix._formats.csv.reader import TargetExtractRow as TargetExtractRow

__all__ = ["CsvExtractor", "ExtractItem", "TargetExtractRow"]
