# Written from pavix/_formats/xlsx/writer.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.xlsx import export_xlsx as export_xlsx
from pavix.exporters.xlsx import export_xlsx_async as export_xlsx_async

__all__ = ["export_xlsx", "export_xlsx_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure
