"""Re-exports ``pavix._formats.xliff.reader`` under its public path."""

from pavix._formats.xliff.reader import ExtractItem as ExtractItem
from pavix._formats.xliff.reader import XliffExtractor as XliffExtractor
from pavix._formats.xliff.reader import XliffFileContext as XliffFileContext
from pavix._formats.xliff.reader import open_native_reader as open_native_reader

__all__ = ["ExtractItem", "XliffExtractor", "XliffFileContext"]
