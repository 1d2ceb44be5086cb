# Written from pavix/exporters/tmx.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix._formats.tmx.writer import Structure

__all__ = ["export_tmx", "export_tmx_async", "export_tmx_from_json"]

def export_tmx(
    document: Structure, filepath: Any, *, resolve_placeholders: bool = True
) -> None: ...
async def export_tmx_async(
    document: Structure, filepath: Any, *, resolve_placeholders: bool = True
) -> Any: ...
def export_tmx_from_json(
    source_json: Any, target_tmx: Any, *, resolve_placeholders: bool = True
) -> None: ...
