# Written from pavix/_formats/tmx/tags.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import CodePart, TextPart
from pavix.data.tag_types import TieData
from pavix.parsers.tmx.tags import TmxTagParser as TmxTagParser

__all__ = ["TmxTagParser"]

SegmentTriple: TypeAlias = tuple[str, dict[str, TieData] | None, list[TextPart | CodePart] | None]
