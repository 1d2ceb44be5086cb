# Written from pavix/_reading/projection.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable, Iterator, Sequence
from typing import Any, Self, TypeAlias, final

from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import Data
from pavix.placeholders import PlaceholderSyntax

__all__ = ["ExtractItem", "ProjectionOptions", "project_data", "project_items"]

ExtractItem: TypeAlias = tuple[str, Data]
TmxBatch: TypeAlias = list[ExtractItem]
PlaceholderSyntaxes: TypeAlias = Sequence[PlaceholderSyntax | str] | None

@final
class ProjectionOptions:
    include_tags: bool
    tag_syntax: TagSyntax
    unsupported_tags: UnsupportedTagPolicy
    runtime_placeholders: bool
    inline_placeholders: bool
    placeholder_syntaxes: Any
    __match_args__ = (
        "include_tags",
        "tag_syntax",
        "unsupported_tags",
        "runtime_placeholders",
        "inline_placeholders",
        "placeholder_syntaxes",
    )
    def __new__(
        cls,
        include_tags: bool,
        tag_syntax: TagSyntax,
        unsupported_tags: UnsupportedTagPolicy,
        runtime_placeholders: bool,
        inline_placeholders: bool,
        placeholder_syntaxes: Any,
    ) -> Self: ...
    def __hash__(self) -> int: ...

def project_data(
    data: Data,
    *,
    tag_syntax: TagSyntax,
    native_syntax: TagSyntax,
    unsupported_tags: UnsupportedTagPolicy,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> Data: ...
def project_items(
    items: Iterable[ExtractItem],
    *,
    include_tags: bool,
    tag_syntax: TagSyntax,
    native_syntax: TagSyntax,
    unsupported_tags: UnsupportedTagPolicy,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> Iterator[ExtractItem]: ...
