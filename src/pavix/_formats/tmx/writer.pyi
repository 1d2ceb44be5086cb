# Written from pavix/_formats/tmx/writer.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["export_tmx", "export_tmx_async", "export_tmx_from_json"]

Structure: TypeAlias = BaseStructure | StreamingStructure

def export_tmx(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None: ...
async def export_tmx_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any: ...
def export_tmx_from_json(
    source_json: Any, target_tmx: Any, *, resolve_placeholders: bool = True
) -> None: ...
