# Written from pavix/exporters/pptx.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.pptx.writer import export_pptx as export_pptx
from pavix._formats.pptx.writer import export_pptx_async as export_pptx_async

__all__ = ["export_pptx", "export_pptx_async"]
