"""What the Office export functions take and give, named in their annotations: the document,
the output path, the source package (a path, its bytes or a binary stream), the export
options and the export result."""

import os
from typing import BinaryIO

from pavix._formats._shared.office.models import OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = [
    "BaseStructure",
    "OfficeExportOptions",
    "OfficeExportResult",
    "OfficeSource",
    "StreamingStructure",
    "export_annotations",
]

OfficeSource = str | os.PathLike[str] | bytes | BinaryIO


def export_annotations(format_name: str) -> dict[str, str]:
    """The annotation texts of one format's export functions, by parameter name (the write
    functions' `filepath` and the facade's `output` alike)."""
    path = "str | os.PathLike[str]"
    return {
        "document": "BaseStructure | StreamingStructure",
        "filepath": path,
        "output": path,
        f"source_{format_name}": "OfficeSource | None",
        "options": "OfficeExportOptions | None",
    }
