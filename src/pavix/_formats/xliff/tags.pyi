# Written from pavix/_formats/xliff/tags.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from lxml.etree import _Element

__all__ = ["XliffTagParser"]

InlineTriple: TypeAlias = tuple[str, dict, list]

class XliffTagParser:
    def parse_fast(self, element: _Element) -> InlineTriple: ...
    def parse(self, element: _Element) -> InlineTriple: ...
