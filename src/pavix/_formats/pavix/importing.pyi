# Written from pavix/_formats/pavix/importing.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator
from os import PathLike
from typing import Literal

from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.projection import ExtractItem, PlaceholderSyntaxes, ProjectionOptions
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = [
    "_project_pavix_batches",
    "import_pavix",
    "import_pavix_async",
    "import_pavix_json",
    "import_pavix_json_async",
    "stream_pavix",
    "stream_pavix_json",
]

def _project_pavix_batches(
    filepath: str, projection: ProjectionOptions
) -> Iterator[list[ExtractItem]]: ...
def import_pavix(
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
def import_pavix_async(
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
def import_pavix_json(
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
def import_pavix_json_async(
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
def stream_pavix(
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
def stream_pavix_json(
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
