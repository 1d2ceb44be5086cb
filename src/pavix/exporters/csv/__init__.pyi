# Written from pavix/exporters/csv/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix._formats.csv.writer import Structure

__all__ = ["export_csv", "export_csv_async"]

def export_csv(
    document: Structure,
    filepath: Any,
    *,
    header_style: str = "generic",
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
async def export_csv_async(
    document: Structure,
    filepath: Any,
    *,
    header_style: str = "generic",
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
