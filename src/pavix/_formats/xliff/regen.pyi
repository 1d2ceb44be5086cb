# Written from pavix/_formats/xliff/regen.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["regen_xliff", "regen_xliff_async"]

def regen_xliff(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_xliff_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
