# Written from pavix/parsers/xliff/tags.py by scripts/generate_stubs.py.
# Do not edit.

from lxml.etree import _Element

from pavix._formats.xliff.tags import InlineTriple

__all__ = ["XliffTagParser"]

class XliffTagParser:
    def parse_fast(self, element: _Element) -> InlineTriple: ...
    def parse(self, element: _Element) -> InlineTriple: ...
