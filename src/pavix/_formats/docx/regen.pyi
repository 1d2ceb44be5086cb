# Written from pavix/_formats/docx/regen.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.regen import regen_docx as regen_docx
from pavix.exporters.regen import regen_docx_async as regen_docx_async

__all__ = ["regen_docx", "regen_docx_async"]
