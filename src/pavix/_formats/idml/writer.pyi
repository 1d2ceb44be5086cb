# Written from pavix/_formats/idml/writer.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["export_idml", "export_idml_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure

def export_idml(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    source_idml: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None: ...
async def export_idml_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    source_idml: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any: ...
