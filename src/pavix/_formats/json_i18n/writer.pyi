# Written from pavix/_formats/json_i18n/writer.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.json_i18n import export_json_i18n as export_json_i18n
from pavix.exporters.json_i18n import export_json_i18n_async as export_json_i18n_async

__all__ = ["export_json_i18n", "export_json_i18n_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure
