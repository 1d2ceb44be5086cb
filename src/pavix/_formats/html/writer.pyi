# Written from pavix/_formats/html/writer.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["export_html", "export_html_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure

def export_html(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    source_html: str | PathLike[str] | None = None,
    *,
    resolve_placeholders: bool = True,
) -> None: ...
async def export_html_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    source_html: str | PathLike[str] | None = None,
    *,
    resolve_placeholders: bool = True,
) -> Any: ...
