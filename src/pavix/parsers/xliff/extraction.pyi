# Written from pavix/parsers/xliff/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.xliff.reader import XliffExtractor as XliffExtractor
from pavix._formats.xliff.reader import XliffFileContext as XliffFileContext
from pavix._reading.extractor import ExtractItem as ExtractItem

__all__ = ["ExtractItem", "XliffExtractor", "XliffFileContext"]
