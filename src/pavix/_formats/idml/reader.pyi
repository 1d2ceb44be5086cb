# Written from pavix/_formats/idml/reader.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix._reading.extractor import ProjectingExtractor
from pavix._types.content import TagSyntax
from pavix.data.structure import Data

__all__ = ["IdmlExtractor"]

ExtractItem: TypeAlias = tuple[str, Data]

class IdmlExtractor(ProjectingExtractor):
    native_syntax: TagSyntax
    def __init__(
        self, filepath: str, source_locale: str = "", target_locale: str | None = None
    ): ...
