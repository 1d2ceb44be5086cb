# Written from pavix/_formats/po/writer.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["export_po", "export_po_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure

def export_po(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None: ...
async def export_po_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any: ...
