# Written from pavix/_formats/csv/reader.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.sheet import SheetExtractor
from pavix._formats._shared.sheet import TargetExtractRow as TargetExtractRow
from pavix._reading.projection import ExtractItem as ExtractItem

__all__ = ["CsvExtractor", "ExtractItem", "TargetExtractRow"]

class CsvExtractor(SheetExtractor):
    format_label: str
