# Written from pavix/_formats/_shared/office/signature_types.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import BinaryIO, TypeAlias

from pavix._formats._shared.office.models import OfficeExportResult as OfficeExportResult
from pavix._formats._shared.office.options import OfficeExportOptions as OfficeExportOptions
from pavix.data.structure import BaseStructure as BaseStructure
from pavix.data.structure import StreamingStructure as StreamingStructure

__all__ = [
    "BaseStructure",
    "OfficeExportOptions",
    "OfficeExportResult",
    "OfficeSource",
    "StreamingStructure",
    "export_annotations",
]

OfficeSource: TypeAlias = str | PathLike[str] | bytes | BinaryIO

def export_annotations(format_name: str) -> dict[str, str]: ...
