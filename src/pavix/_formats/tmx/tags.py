"""Inline codes of a TMX segment: plain text, tag map and parts.

Codes are numbered "c0", "c1", ... in document order; positions count code points of plain
text before the code; pair ids "p0", "p1", ... are numbered afresh in every segment. The walk
runs natively over the segment's markup.
"""

from __future__ import annotations

from lxml import etree

from pavix._formats.tmx.markup import element_markup
from pavix._public_home import public_home
from pavix.data.structure import CodePart, TextPart
from pavix.data.tag_types import TieData
from pavix.pavixcore import tmx as _engine

__all__ = ["TmxTagParser"]

SegmentTriple = tuple[str, dict[str, TieData] | None, list[TextPart | CodePart] | None]


class TmxTagParser:
    """Reads the inline codes of `seg` elements; one instance serves any number."""

    def parse_fast(self, element: etree._Element) -> SegmentTriple:
        """(text, tag map, parts); tag map and parts are None for a segment without elements."""
        return _engine.segment_from_markup(element_markup(element), True)

    def parse(self, element: etree._Element) -> tuple[str, dict[str, TieData], list]:
        """(text, tag map, parts), always built."""
        return _engine.segment_from_markup(element_markup(element), False)


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.tmx.tags", TmxTagParser)
