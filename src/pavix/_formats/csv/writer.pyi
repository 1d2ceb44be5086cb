# Written from pavix/_formats/csv/writer.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.csv import export_csv as export_csv
from pavix.exporters.csv import export_csv_async as export_csv_async

__all__ = ["export_csv", "export_csv_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure
