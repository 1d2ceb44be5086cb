# Written from pavix/_formats/po/writer.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.po import export_po as export_po
from pavix.exporters.po import export_po_async as export_po_async

__all__ = ["export_po", "export_po_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure
