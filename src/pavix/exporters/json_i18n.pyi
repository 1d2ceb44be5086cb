# Written from pavix/exporters/json_i18n.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix._formats.json_i18n.writer import Structure

__all__ = ["export_json_i18n", "export_json_i18n_async"]

def export_json_i18n(
    document: Structure, filepath: Any, nested: bool = True, *, resolve_placeholders: bool = True
) -> None: ...
async def export_json_i18n_async(
    document: Structure, filepath: Any, nested: bool = True, *, resolve_placeholders: bool = True
) -> Any: ...
