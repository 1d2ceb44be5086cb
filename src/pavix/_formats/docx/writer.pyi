# Written from pavix/_formats/docx/writer.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, BinaryIO

from pavix._formats._shared.office.models import OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = ["export_docx", "export_docx_async"]

def export_docx(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    source_docx: str | PathLike[str] | bytes | BinaryIO | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult: ...
async def export_docx_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    source_docx: str | PathLike[str] | bytes | BinaryIO | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> Any: ...
