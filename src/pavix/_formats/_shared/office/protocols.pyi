# Written from pavix/_formats/_shared/office/protocols.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import Data
from pavix.office.protocols import OfficeBackendProtocol as OfficeBackendProtocol

__all__ = ["ExtractItem", "OfficeBackendProtocol"]

ExtractItem: TypeAlias = tuple[str, Data]
