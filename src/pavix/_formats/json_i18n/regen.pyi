# Written from pavix/_formats/json_i18n/regen.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.json_i18n_regen import regenerate_json_i18n as regenerate_json_i18n
from pavix.exporters.json_i18n_regen import regenerate_json_i18n_async as regenerate_json_i18n_async

__all__ = ["regenerate_json_i18n", "regenerate_json_i18n_async"]

Structure: TypeAlias = BaseStructure | StreamingStructure
