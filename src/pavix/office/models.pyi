# Written from pavix/office/models.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.office.models import DocumentSink as DocumentSink
from pavix._formats._shared.office.models import DocumentSource as DocumentSource
from pavix._formats._shared.office.models import OfficeExportResult as OfficeExportResult
from pavix._formats._shared.office.models import OfficeRuntimeInfo as OfficeRuntimeInfo
from pavix._formats._shared.office.models import OfficeWarning as OfficeWarning

__all__ = [
    "DocumentSink",
    "DocumentSource",
    "OfficeExportResult",
    "OfficeRuntimeInfo",
    "OfficeWarning",
]
