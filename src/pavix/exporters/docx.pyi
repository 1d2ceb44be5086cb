# Written from pavix/exporters/docx.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Any, BinaryIO

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.office.models import OfficeExportResult
from pavix.office.options import OfficeExportOptions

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
