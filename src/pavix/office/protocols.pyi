# Written from pavix/office/protocols.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats._shared.office.protocols import ExtractItem as ExtractItem
from pavix._formats._shared.office.protocols import OfficeBackendProtocol as OfficeBackendProtocol

__all__ = ["ExtractItem", "OfficeBackendProtocol"]
