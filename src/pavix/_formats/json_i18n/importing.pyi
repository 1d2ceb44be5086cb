# Written from pavix/_formats/json_i18n/importing.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Mapping
from os import PathLike
from typing import Literal

from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.projection import ExtractItem, PlaceholderSyntaxes
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["import_json_i18n", "import_json_i18n_async", "stream_json_i18n"]

def import_json_i18n(
    filepath: str | PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | PathLike[str] | None = None,
    target_filepaths: Mapping[str, str | PathLike[str]] | None = None,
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
def import_json_i18n_async(
    filepath: str | PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | PathLike[str] | None = None,
    target_filepaths: Mapping[str, str | PathLike[str]] | None = None,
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
def stream_json_i18n(
    filepath: str | PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | PathLike[str] | None = None,
    target_filepaths: Mapping[str, str | PathLike[str]] | None = None,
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
