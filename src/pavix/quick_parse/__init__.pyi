# Written from pavix/quick_parse/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, Literal

from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.structure import ConversionStats
from pavix.quick_parse import async_ as async_

__all__ = [
    "async_",
    "csv_to_xliff",
    "tmx_from_json",
    "tmx_to_csv",
    "tmx_to_json",
    "tmx_to_tmx",
    "tmx_to_xliff",
    "xliff_from_json",
    "xlsx_to_xliff",
]

def csv_to_xliff(
    source: str | PathLike[str],
    target: str | PathLike[str],
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    progress: bool = True,
) -> None: ...
def tmx_from_json(source_json: Any, target_tmx: Any) -> None: ...
def tmx_to_csv(
    source: str | PathLike[str],
    target: str | PathLike[str],
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats: ...
def tmx_to_json(
    source: str | PathLike[str],
    output: str | PathLike[str],
    *,
    source_language: str | None = None,
    target_language: str | None = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax
    | Literal[
        "native", "html", "xliff-1.2", "xliff-2.0", "xliff-2.1", "tmx-1.4", "idml", "docx", "pptx"
    ] = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy
    | Literal["error", "placeholder", "drop"] = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes=None,
): ...
def tmx_to_tmx(
    source: str | PathLike[str],
    target: str | PathLike[str],
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats: ...
def tmx_to_xliff(
    source: str | PathLike[str],
    target: str | PathLike[str],
    *,
    source_language: str | None = None,
    target_language: str | None = None,
) -> ConversionStats: ...
def xliff_from_json(source_json: Any, target_xliff: Any) -> None: ...
def xlsx_to_xliff(
    source: str | PathLike[str],
    target: str | PathLike[str],
    *,
    source_locale: str = "",
    target_locale: str | None = None,
    progress: bool = True,
) -> None: ...
