# Written from pavix/_formats/_shared/office/models.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import BinaryIO, TypeAlias

from pavix.office.models import OfficeExportResult as OfficeExportResult
from pavix.office.models import OfficeRuntimeInfo as OfficeRuntimeInfo
from pavix.office.models import OfficeWarning as OfficeWarning

__all__ = [
    "DocumentSink",
    "DocumentSource",
    "OfficeExportResult",
    "OfficeRuntimeInfo",
    "OfficeWarning",
]

DocumentSource: TypeAlias = str | PathLike | bytes | BinaryIO
DocumentSink: TypeAlias = str | PathLike | BinaryIO
