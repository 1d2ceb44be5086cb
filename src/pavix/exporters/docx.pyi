# Written from pavix/exporters/docx.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike

from pavix._formats._shared.office.signature_types import OfficeSource
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.office.models import OfficeExportResult
from pavix.office.options import OfficeExportOptions

__all__ = ["export_docx", "export_docx_async"]

def export_docx(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    source_docx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult: ...
async def export_docx_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    source_docx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult: ...
