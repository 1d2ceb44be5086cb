"""The DOCX exporter: the office package rewriter reached through the export functions."""

from __future__ import annotations

import os

from pavix._formats._shared.office.backend import _forward_export
from pavix._formats._shared.office.signature_types import (
    BaseStructure,
    OfficeExportOptions,
    OfficeExportResult,
    OfficeSource,
    StreamingStructure,
    export_annotations,  # noqa: F401 -- read by scripts/generate_operations.py
)
from pavix._formats._shared.public_home import public_home

__all__ = ["export_docx", "export_docx_async"]


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.office_export_functions(
#     [row for row in _operations.OFFICE_WRITERS if row["name"] == "docx"],
#     "return {await}_forward_export({exporter!r}, locals())",
#     facade=False,
#     returns="OfficeExportResult",
#     annotations=export_annotations("docx"),
# )
def export_docx(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    source_docx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    """Writes the document's translations into a copy of its DOCX package."""
    return _forward_export("export_docx", locals())


async def export_docx_async(
    document: BaseStructure | StreamingStructure,
    filepath: str | os.PathLike[str],
    source_docx: OfficeSource | None = None,
    *,
    target_locale: str | None = None,
    options: OfficeExportOptions | None = None,
    resolve_placeholders: bool = True,
) -> OfficeExportResult:
    """``export_docx`` on a worker thread; cancelling the caller stops it cleanly."""
    return await _forward_export("export_docx_async", locals())


# End of the functions made from the rows.

# Named, printed and pickled under the public path they have always had.
public_home("pavix.exporters.docx", *(globals()[name] for name in __all__))
