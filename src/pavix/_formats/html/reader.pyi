# Written from pavix/_formats/html/reader.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any, Protocol

from pavix._reading.extractor import ProjectingExtractor
from pavix._reading.projection import ProjectionOptions
from pavix._types.content import TagSyntax
from pavix.data.structure import Data

__all__ = ["HtmlExtractor", "ReadableHtml"]

class HtmlExtractor(ProjectingExtractor):
    native_syntax: TagSyntax
    def __init__(
        self,
        filepath: str | ReadableHtml,
        source_locale: str = "",
        target_locale: str | None = None,
    ) -> None: ...
    def materialize(self, projection: ProjectionOptions, bar: Any = None) -> dict[str, Data]: ...

class ReadableHtml(Protocol):
    def read(self, size: int, /) -> bytes: ...
