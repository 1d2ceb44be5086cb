# Written from pavix/_formats/docx/writer.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.docx import export_docx as export_docx
from pavix.exporters.docx import export_docx_async as export_docx_async

__all__ = ["export_docx", "export_docx_async"]
