# Written from pavix/parsers/xliff/tags.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.xliff.tags import XliffTagParser as XliffTagParser

__all__ = ["XliffTagParser"]
