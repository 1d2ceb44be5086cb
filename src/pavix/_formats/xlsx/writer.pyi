# Written from pavix/_formats/xlsx/writer.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, Literal, TypeAlias

from pavix._formats._shared.tabular import ExportHeaderStyle
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["export_xlsx", "export_xlsx_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure

def export_xlsx(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    *,
    header_style: ExportHeaderStyle | Literal["generic", "locale"] = "generic",
    write_header: bool = True,
    source_column_name: str = "",
    target_column_name: str = "",
    include_id: bool = True,
    include_status: bool = True,
    include_comment: bool = True,
    include_target: bool = True,
    column_order: tuple = ...,
    resolve_placeholders: bool = True,
) -> None: ...
async def export_xlsx_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    *,
    header_style: ExportHeaderStyle | Literal["generic", "locale"] = "generic",
    write_header: bool = True,
    source_column_name: str = "",
    target_column_name: str = "",
    include_id: bool = True,
    include_status: bool = True,
    include_comment: bool = True,
    include_target: bool = True,
    column_order: tuple = ...,
    resolve_placeholders: bool = True,
) -> Any: ...
