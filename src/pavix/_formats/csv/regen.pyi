# Written from pavix/_formats/csv/regen.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, Literal

from pavix._formats._shared.tabular import HeaderMode
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["regen_csv", "regen_csv_async"]

def regen_csv(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    source_locale: str = "",
    header_mode: HeaderMode | Literal["auto", "present", "absent"] = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Any = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_csv_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    source_locale: str = "",
    header_mode: HeaderMode | Literal["auto", "present", "absent"] = "auto",
    include_header_as_data: bool = False,
    source_column: str = "auto",
    target_column: str = "auto",
    target_columns: Any = None,
    id_column: str = "auto",
    status_column: str = "auto",
    comment_column: str = "auto",
    preserve_extra_columns: bool = True,
    strict_language_headers: bool = True,
    resolve_placeholders: bool = True,
) -> Any: ...
