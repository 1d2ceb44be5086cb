# Written from pavix/_formats/pptx/regen.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.regen import regen_pptx as regen_pptx
from pavix.exporters.regen import regen_pptx_async as regen_pptx_async

__all__ = ["regen_pptx", "regen_pptx_async"]
