# Written from pavix/_formats/po/regen.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["regen_po", "regen_po_async"]

def regen_po(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> None: ...
async def regen_po_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
