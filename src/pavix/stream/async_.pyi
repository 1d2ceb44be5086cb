# Written from pavix/stream/async_.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Mapping
from os import PathLike
from typing import Any, BinaryIO

from pavix._formats._shared.office.options import OfficeImportOptions
from pavix._formats.tmx.modes import TmxParseMode
from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.modes import PoImportMode
from pavix._reading.projection import ExtractItem, PlaceholderSyntaxes, TmxBatch
from pavix.data.interchange_types import StringMode
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

__all__ = [
    "csv",
    "docx",
    "file",
    "html",
    "idml",
    "json_i18n",
    "pavix",
    "pavix_json",
    "po",
    "pptx",
    "tmx",
    "tmx_batches",
    "to_dict",
    "write_jsonl",
    "xliff",
    "xlsx",
]

def csv(
    filepath: str | PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    header_mode: str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def docx(
    filepath: str | PathLike[str] | bytes | BinaryIO,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: OfficeImportOptions | None = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def file(
    filepath: str | PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> Any: ...
def html(
    filepath: str | PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def idml(
    filepath: str | PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def json_i18n(
    filepath: str | PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | PathLike[str] | None = None,
    target_filepaths: Mapping[str, str | PathLike[str]] | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def pavix(
    filepath: str | PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def pavix_json(
    filepath: str | PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def po(
    filepath: str | PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    mode: PoImportMode | str = PoImportMode.AUTO,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def pptx(
    filepath: str | PathLike[str] | bytes | BinaryIO,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: OfficeImportOptions | None = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def tmx(
    filepath: str | PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    mode: TmxParseMode | str = TmxParseMode.FULL,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def tmx_batches(
    filepath: str | PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    *,
    batch_size: int = 1000,
    mode: TmxParseMode | str = TmxParseMode.FULL,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[TmxBatch]: ...
def to_dict(
    filepath: str | PathLike[str],
    source_language: str = "",
    target_language: str = "",
    domain: str = "",
    *,
    fields=...,
    strings: str = StringMode.SANITIZED,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes=None,
): ...
async def write_jsonl(
    filepath: str | PathLike[str],
    output: str | PathLike[str],
    context=None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes=None,
): ...
def xliff(
    filepath: str | PathLike[str],
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def xlsx(
    filepath: str | PathLike[str],
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    header_mode: str = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Mapping[str, str] | None = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    sheet_name: str = "",
    sheet_index: int = 0,
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
