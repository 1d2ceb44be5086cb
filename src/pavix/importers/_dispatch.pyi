# Written from pavix/importers/_dispatch.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, Literal

from pavix._reading.projection import PlaceholderSyntaxes
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["import_file", "import_file_async", "stream_file"]

def import_file(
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
) -> BaseStructure: ...
def import_file_async(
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
) -> Any: ...
def stream_file(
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
