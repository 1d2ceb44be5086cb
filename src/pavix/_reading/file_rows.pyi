# Written from pavix/_reading/file_rows.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator
from os import PathLike
from types import SimpleNamespace
from typing import Any, Literal

from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix.data.interchange_types import StringMode, TranslationRow

__all__ = ["RowOptions", "checks", "row_bridge", "rows"]

class RowOptions:
    def __init__(
        self,
        *,
        fields: Any,
        strings: StringMode | Literal["sanitized", "raw"],
        runtime_placeholders: bool,
        inline_placeholders: bool,
        placeholder_syntaxes: Any,
    ) -> None: ...
    def with_fields(self, fields: Any) -> RowOptions: ...

checks: SimpleNamespace

def row_bridge(
    filepath: str | PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    options: RowOptions,
) -> AsyncExtractionBridge[TranslationRow]: ...
def rows(
    filepath: str | PathLike[str],
    source_language: str,
    target_language: str,
    domain: str,
    options: RowOptions,
) -> Iterator[TranslationRow]: ...
