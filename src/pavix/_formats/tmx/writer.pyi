# Written from pavix/_formats/tmx/writer.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.tmx import export_tmx as export_tmx
from pavix.exporters.tmx import export_tmx_async as export_tmx_async
from pavix.exporters.tmx import export_tmx_from_json as export_tmx_from_json

__all__ = ["export_tmx", "export_tmx_async", "export_tmx_from_json"]

Structure: TypeAlias = BaseStructure | StreamingStructure
