"""Re-exports ``pavix._formats.xlsx.reader`` under its public path."""

from pavix._formats.xlsx.reader import ExtractItem as ExtractItem
from pavix._formats.xlsx.reader import TargetExtractRow as TargetExtractRow
from pavix._formats.xlsx.reader import XlsxExtractor as XlsxExtractor
from pavix._formats.xlsx.reader import _validate_member_name as _validate_member_name

__all__ = ["ExtractItem", "TargetExtractRow", "XlsxExtractor"]
