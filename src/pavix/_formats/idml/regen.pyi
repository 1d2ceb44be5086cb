# Written from pavix/_formats/idml/regen.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.regen import regen_idml as regen_idml
from pavix.exporters.regen import regen_idml_async as regen_idml_async

__all__ = ["regen_idml", "regen_idml_async"]
