# Written from pavix/_formats/xliff/regen.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.regen import regen_xliff as regen_xliff
from pavix.exporters.regen import regen_xliff_async as regen_xliff_async

__all__ = ["regen_xliff", "regen_xliff_async"]
