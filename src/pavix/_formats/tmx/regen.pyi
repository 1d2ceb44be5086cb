# Written from pavix/_formats/tmx/regen.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["regen_tmx", "regen_tmx_async"]

def regen_tmx(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_tmx_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
