# Written from pavix/exporters/pavix.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix._formats.pavix.writer import Structure

__all__ = ["export_pavix", "export_pavix_async"]

def export_pavix(
    document: Structure, filepath: Any, *, resolve_placeholders: bool = True
) -> None: ...
async def export_pavix_async(
    document: Structure, filepath: Any, *, resolve_placeholders: bool = True
) -> Any: ...
