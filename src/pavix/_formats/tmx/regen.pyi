# Written from pavix/_formats/tmx/regen.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.regen import regen_tmx as regen_tmx
from pavix.exporters.regen import regen_tmx_async as regen_tmx_async

__all__ = ["regen_tmx", "regen_tmx_async"]
