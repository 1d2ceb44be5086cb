# Written from pavix/_formats/idml/regen.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["regen_idml", "regen_idml_async"]

def regen_idml(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_idml_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    resolve_placeholders: bool = True,
) -> Any: ...
