# Written from pavix/_formats/tmx/importing.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Awaitable, Callable
from os import PathLike
from typing import Any, Literal

from pavix._formats.tmx.modes import TmxParseMode
from pavix._formats.tmx.parallel import TmxParallelOptions
from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.projection import ExtractItem, PlaceholderSyntaxes, TmxBatch
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import BaseStructure, Data, StreamingStructure

__all__ = [
    "_build_tmx_structure",
    "_resolved_target_locale",
    "import_tmx",
    "import_tmx_async",
    "import_tmx_batches_async",
    "import_tmx_parallel",
    "process_tmx_async",
    "stream_tmx",
    "stream_tmx_parallel",
]

def _build_tmx_structure(extractor: Any, parsed_data: dict[str, Data]) -> BaseStructure: ...
def _resolved_target_locale(
    target_locale: str | None, target_locales: tuple[str, ...], native_target: str
) -> str | None: ...
def import_tmx(
    filepath: str | PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode | Literal["full", "text", "text_status"] = TmxParseMode.FULL,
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
def import_tmx_async(
    filepath: str | PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode | Literal["full", "text", "text_status"] = TmxParseMode.FULL,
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
def import_tmx_batches_async(
    filepath: str,
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    *,
    batch_size: int = 1000,
    mode: TmxParseMode = TmxParseMode.FULL,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[TmxBatch]: ...
def import_tmx_parallel(
    filepath: str | PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode | Literal["full", "text", "text_status"] = TmxParseMode.FULL,
    options: TmxParallelOptions | None = None,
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
async def process_tmx_async(
    filepath: str,
    callback: Callable[[TmxBatch], Awaitable[Any]],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    *,
    batch_size: int = 1000,
    mode: TmxParseMode = TmxParseMode.FULL,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> None: ...
def stream_tmx(
    filepath: str | PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode | Literal["full", "text", "text_status"] = TmxParseMode.FULL,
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
def stream_tmx_parallel(
    filepath: str | PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode | Literal["full", "text", "text_status"] = TmxParseMode.FULL,
    options: TmxParallelOptions | None = None,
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
