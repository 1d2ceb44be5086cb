# Written from pavix/_formats/tmx/tags.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from lxml.etree import _Element

from pavix.data.structure import CodePart, TextPart
from pavix.data.tag_types import TieData

__all__ = ["TmxTagParser"]

SegmentTriple: TypeAlias = tuple[str, dict[str, TieData] | None, list[TextPart | CodePart] | None]

class TmxTagParser:
    def parse_fast(self, element: _Element) -> SegmentTriple: ...
    def parse(self, element: _Element) -> tuple[str, dict[str, TieData], list]: ...
