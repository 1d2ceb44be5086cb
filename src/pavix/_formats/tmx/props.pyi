# Written from pavix/_formats/tmx/props.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Mapping
from dataclasses import dataclass

from lxml.etree import _Attrib, _Element

from pavix.data.structure import AdjacentContext, Comment, Meta, TranslationStatus

__all__ = ["ParsedTmxProps", "TmxProps"]

@dataclass
class ParsedTmxProps:
    meta: Meta
    comments: list[Comment]
    previous_context: AdjacentContext | None
    next_context: AdjacentContext | None
    status: TranslationStatus
    extensions: dict[str, str]

class TmxProps:
    def __init__(self) -> None: ...
    def parse_all(self, element: _Element) -> ParsedTmxProps: ...
    def parse_meta(self, element: _Element) -> Meta: ...
    def parse_comments(self, element: _Element) -> list[Comment]: ...
    def parse_status(self, element: _Element) -> TranslationStatus: ...
    def parse_adjacent_context(
        self, element: _Element
    ) -> tuple[AdjacentContext | None, AdjacentContext | None]: ...
    def parse_extensions(self, element: _Element) -> dict[str, str]: ...
    def parse_meta_extensions(self, element: _Element) -> dict[str, str]: ...
    def parse_meta_extensions_from_attrs(
        self, attrs: Mapping[str, str] | _Attrib
    ) -> dict[str, str]: ...
    def is_status_prop(self, prop_type: str) -> bool: ...
    def status_from_values(self, values: list[str]) -> TranslationStatus: ...
