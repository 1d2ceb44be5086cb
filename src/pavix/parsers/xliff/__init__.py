"""XLIFF reading: XLIFF 1.2, 2.0 and 2.1 files read into translation units."""

from pavix.parsers.xliff.extraction import XliffExtractor

__all__ = ["XliffExtractor"]
