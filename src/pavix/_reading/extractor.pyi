# Written from pavix/_reading/extractor.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator
from typing import TypeAlias

from pavix._reading.async_bridge import AsyncExtractionBridge as AsyncExtractionBridge
from pavix._reading.projection import PlaceholderSyntaxes as PlaceholderSyntaxes
from pavix._types.content import TagSyntax as TagSyntax
from pavix._types.content import UnsupportedTagPolicy as UnsupportedTagPolicy
from pavix.data.structure import Data as Data

ExtractItem: TypeAlias = tuple[str, Data]

TYPE_CHECKING: bool

class ProjectingExtractor:
    native_syntax: TagSyntax
    async_batch_size: int | None
    def extract(
        self,
        *,
        include_tags: bool = False,
        tag_syntax: TagSyntax = TagSyntax.NATIVE,
        unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
        runtime_placeholders: bool = True,
        inline_placeholders: bool = True,
        placeholder_syntaxes: PlaceholderSyntaxes = None,
    ) -> Iterator[ExtractItem]: ...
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
