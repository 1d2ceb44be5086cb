# Written from pavix/_formats/xlsx/reader.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix._formats._shared.sheet import SheetExtractor
from pavix._formats._shared.sheet import TargetExtractRow as TargetExtractRow
from pavix._reading.projection import ExtractItem as ExtractItem

__all__ = ["ExtractItem", "TargetExtractRow", "XlsxExtractor"]

CellValue: TypeAlias = str | int | float | bool | None

class XlsxExtractor(SheetExtractor):
    format_label: str
