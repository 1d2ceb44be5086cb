"""What the Office write functions take and give, named in their annotations: the source
package (a path, its bytes or a binary stream), the export options and the export result."""

from pavix._formats._shared.office.signature_types import (
    OfficeExportOptions,
    OfficeExportResult,
    OfficeSource,
)

__all__ = ["ANNOTATIONS", "OfficeExportOptions", "OfficeExportResult", "OfficeSource"]

# By parameter name ("{format}" the row's), and "return" for the blocking form's result.
ANNOTATIONS = {
    "source_{format}": "OfficeSource | None",
    "options": "OfficeExportOptions | None",
    "return": "OfficeExportResult",
}
