# Written from pavix/_formats/xliff/importing.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, Literal

from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.projection import ExtractItem, PlaceholderSyntaxes
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, Data, StreamingStructure

__all__ = [
    "_build_xliff_structure",
    "_collapse_single_target",
    "_merge_xliff_identities",
    "import_xliff",
    "import_xliff_async",
    "stream_xliff",
]

def _build_xliff_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure: ...
def _collapse_single_target(data: dict[str, Data], locale: str) -> None: ...
def _merge_xliff_identities(data: dict[str, Data]) -> dict[str, Data]: ...
def import_xliff(
    filepath: str | PathLike[str],
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax
    | Literal[
        "native", "html", "xliff-1.2", "xliff-2.0", "xliff-2.1", "tmx-1.4", "idml", "docx", "pptx"
    ] = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy
    | Literal["error", "placeholder", "drop"] = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure: ...
def import_xliff_async(
    filepath: str | PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax
    | Literal[
        "native", "html", "xliff-1.2", "xliff-2.0", "xliff-2.1", "tmx-1.4", "idml", "docx", "pptx"
    ] = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy
    | Literal["error", "placeholder", "drop"] = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def stream_xliff(
    filepath: str | PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax
    | Literal[
        "native", "html", "xliff-1.2", "xliff-2.0", "xliff-2.1", "tmx-1.4", "idml", "docx", "pptx"
    ] = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy
    | Literal["error", "placeholder", "drop"] = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure: ...
