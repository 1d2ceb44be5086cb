# Written from pavix/parsers/xliff/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.xliff.reader import XliffExtractor as XliffExtractor

__all__ = ["XliffExtractor"]
