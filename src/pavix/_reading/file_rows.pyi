# Written from pavix/_reading/file_rows.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator
from os import PathLike
from typing import Any

from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix.data.interchange_types import StringMode, TranslationRow

__all__ = ["row_bridge_checked_by_caller", "rows_checked_by_caller", "rows_of_file"]

def row_bridge_checked_by_caller(
    filepath: str | PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: Any,
    strings: StringMode | str,
    runtime_placeholders: bool,
    inline_placeholders: bool,
    placeholder_syntaxes: Any,
) -> AsyncExtractionBridge[TranslationRow]: ...
def rows_checked_by_caller(
    filepath: str | PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: Any,
    strings: StringMode | str,
    runtime_placeholders: bool,
    inline_placeholders: bool,
    placeholder_syntaxes: Any,
) -> Iterator[TranslationRow]: ...
def rows_of_file(
    filepath: str | PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    fields: Any,
    strings: StringMode | str,
    runtime_placeholders: bool,
    inline_placeholders: bool,
    placeholder_syntaxes: Any,
) -> Iterator[TranslationRow]: ...
