# Written from pavix/exporters/po.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix._formats.po.writer import Structure

__all__ = ["export_po", "export_po_async"]

def export_po(document: Structure, filepath: Any, *, resolve_placeholders: bool = True) -> None: ...
async def export_po_async(
    document: Structure, filepath: Any, *, resolve_placeholders: bool = True
) -> Any: ...
