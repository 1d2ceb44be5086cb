# Written from pavix/_formats/idml/writer.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.idml import export_idml as export_idml
from pavix.exporters.idml import export_idml_async as export_idml_async

__all__ = ["export_idml", "export_idml_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure
