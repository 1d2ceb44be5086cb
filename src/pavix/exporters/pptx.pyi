# Written from pavix/exporters/pptx.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike

from pavix._formats._shared.office.signature_types import OfficeSource
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.office.models import OfficeExportResult
from pavix.office.options import OfficeExportOptions

__all__ = ["export_pptx", "export_pptx_async"]

def export_pptx(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    source_pptx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult: ...
async def export_pptx_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | PathLike[str],
    source_pptx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult: ...
