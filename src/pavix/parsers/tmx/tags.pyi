# Written from pavix/parsers/tmx/tags.py by scripts/generate_stubs.py.
# Do not edit.

from lxml.etree import _Element

from pavix._formats.tmx.tags import SegmentTriple
from pavix.data.tag_types import TieData

__all__ = ["TmxTagParser"]

class TmxTagParser:
    def parse_fast(self, element: _Element) -> SegmentTriple: ...
    def parse(self, element: _Element) -> tuple[str, dict[str, TieData], list]: ...
