# Written from pavix/_formats/pavix/writer.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["export_pavix", "export_pavix_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure

def export_pavix(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None: ...
async def export_pavix_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any: ...
