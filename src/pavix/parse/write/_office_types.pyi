# Written from pavix/parse/write/_office_types.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.office.signature_types import OfficeExportOptions as OfficeExportOptions
from pavix._formats._shared.office.signature_types import OfficeExportResult as OfficeExportResult
from pavix._formats._shared.office.signature_types import OfficeSource as OfficeSource

__all__ = ["ANNOTATIONS", "OfficeExportOptions", "OfficeExportResult", "OfficeSource"]

ANNOTATIONS: dict
