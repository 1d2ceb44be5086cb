# Written from pavix/_formats/pavix/writer.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.pavix import export_pavix as export_pavix
from pavix.exporters.pavix import export_pavix_async as export_pavix_async

__all__ = ["export_pavix", "export_pavix_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure
