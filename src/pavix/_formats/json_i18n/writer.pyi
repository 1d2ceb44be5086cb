# Written from pavix/_formats/json_i18n/writer.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["export_json_i18n", "export_json_i18n_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure

def export_json_i18n(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    nested: bool = True,
    *,
    resolve_placeholders: bool = True,
) -> None: ...
async def export_json_i18n_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    nested: bool = True,
    *,
    resolve_placeholders: bool = True,
) -> Any: ...
