# Written from pavix/_formats/xliff/writer.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = [
    "export_xliff",
    "export_xliff_async",
    "export_xliff_from_json",
    "export_xliff_from_json_async",
    "export_xliff_targets",
    "export_xliff_targets_async",
]

Structure: TypeAlias = BaseStructure | StreamingStructure

def export_xliff(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> None: ...
async def export_xliff_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> Any: ...
def export_xliff_from_json(
    source_json: Any, target_xliff: Any, *, resolve_placeholders: bool = True
) -> None: ...
async def export_xliff_from_json_async(
    source_json: Any, target_xliff: Any, *, resolve_placeholders: bool = True
) -> Any: ...
def export_xliff_targets(
    documents: dict[str, BaseStructure | StreamingStructure],
    filepath: str | PathLike[str],
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> None: ...
async def export_xliff_targets_async(
    documents: dict[str, BaseStructure | StreamingStructure],
    filepath: str | PathLike[str],
    *,
    group_by_resource: bool = False,
    resolve_placeholders: bool = True,
) -> Any: ...
