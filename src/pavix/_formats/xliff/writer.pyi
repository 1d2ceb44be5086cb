# Written from pavix/_formats/xliff/writer.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.xliff import export_xliff as export_xliff
from pavix.exporters.xliff import export_xliff_async as export_xliff_async
from pavix.exporters.xliff import export_xliff_from_json as export_xliff_from_json
from pavix.exporters.xliff import export_xliff_from_json_async as export_xliff_from_json_async
from pavix.exporters.xliff import export_xliff_targets as export_xliff_targets
from pavix.exporters.xliff import export_xliff_targets_async as export_xliff_targets_async

__all__ = [
    "export_xliff",
    "export_xliff_async",
    "export_xliff_from_json",
    "export_xliff_from_json_async",
    "export_xliff_targets",
    "export_xliff_targets_async",
]

Structure: TypeAlias = BaseStructure | StreamingStructure
