# Written from pavix/_formats/pptx/writer.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.pptx import export_pptx as export_pptx
from pavix.exporters.pptx import export_pptx_async as export_pptx_async

__all__ = ["export_pptx", "export_pptx_async"]
