# Written from pavix/_formats/tmx/reader.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import TypeAlias

from lxml.etree import _Element

from pavix._formats.tmx.base import TmxParser
from pavix._formats.tmx.modes import TmxParseMode
from pavix._reading.extractor import ProjectingExtractor
from pavix._types.content import TagSyntax
from pavix.data.structure import Data

__all__ = ["ExtractItem", "TmxExtractor"]

ExtractItem: TypeAlias = tuple[str, Data]

class TmxExtractor(TmxParser, ProjectingExtractor):
    native_syntax: TagSyntax
    async_batch_size: int | None
    def __init__(
        self,
        filepath: str | PathLike[str],
        source_language: str | None = None,
        target_language: str | None = None,
        domain: str | None = None,
        parse_header: bool = True,
        mode: TmxParseMode = TmxParseMode.FULL,
    ) -> None: ...
    def close(self) -> None: ...
    def extract_element(self, elem: _Element) -> ExtractItem: ...
