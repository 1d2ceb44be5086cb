"""What the Office write functions take and give, named in their annotations: the source
package (a path, its bytes or a binary stream), the export options and the export result."""

import os
from typing import BinaryIO

from pavix._formats._shared.office.models import OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions

__all__ = ["ANNOTATIONS", "OfficeExportOptions", "OfficeExportResult", "OfficeSource"]

OfficeSource = str | os.PathLike[str] | bytes | BinaryIO

# By parameter name ("{format}" the row's), and "return" for the blocking form's result.
ANNOTATIONS = {
    "source_{format}": "OfficeSource | None",
    "options": "OfficeExportOptions | None",
    "return": "OfficeExportResult",
}
