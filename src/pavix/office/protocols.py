"""Re-exports ``pavix._formats._shared.office.protocols`` under its public path."""

from pavix._formats._shared.office.protocols import ExtractItem as ExtractItem
from pavix._formats._shared.office.protocols import OfficeBackendProtocol as OfficeBackendProtocol

__all__ = [
    "ExtractItem",
    "OfficeBackendProtocol",
]
