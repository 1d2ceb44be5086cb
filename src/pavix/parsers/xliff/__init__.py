"""XLIFF reading: XLIFF 1.2, 2.0 and 2.1 files read into translation units."""

from pavix._formats.xliff.reader import XliffExtractor

__all__ = ["XliffExtractor"]
