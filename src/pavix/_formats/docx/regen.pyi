# Written from pavix/_formats/docx/regen.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any

from pavix._formats._shared.office.models import OfficeExportResult
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["regen_docx", "regen_docx_async"]

def regen_docx(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult: ...
async def regen_docx_async(
    document: BaseStructure | StreamingStructure,
    original_filepath: str | PathLike[str],
    output_path: str | PathLike[str],
    *,
    target_locale: str | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
