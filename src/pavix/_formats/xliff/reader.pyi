# Written from pavix/_formats/xliff/reader.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Self, TypeAlias, final

from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.extractor import ExtractItem as ExtractItem
from pavix._reading.extractor import ProjectingExtractor
from pavix._reading.projection import PlaceholderSyntaxes
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import Plural

__all__ = ["ExtractItem", "XliffExtractor", "XliffFileContext"]

_PluralRoots: TypeAlias = dict[str, tuple[str, Plural, dict[str, str]]]

class XliffExtractor(ProjectingExtractor):
    async_batch_size: int | None
    def __init__(self, filepath: str | PathLike[str]) -> None: ...
    def close(self) -> None: ...
    def extract_async(
        self,
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: PlaceholderSyntaxes = None,
    ) -> AsyncExtractionBridge[ExtractItem]: ...

@final
class XliffFileContext:
    index: int
    original: str
    source_locale: str
    target_locale: str | None
    data_type: str
    tool_name: str | None
    tool_version: str | None
    __match_args__ = (
        "index",
        "original",
        "source_locale",
        "target_locale",
        "data_type",
        "tool_name",
        "tool_version",
    )
    def __new__(
        cls,
        index: int,
        original: str,
        source_locale: str,
        target_locale: str | None,
        data_type: str,
        tool_name: str | None = None,
        tool_version: str | None = None,
    ) -> Self: ...
