# Written from pavix/exporters/docx.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.docx.writer import export_docx as export_docx
from pavix._formats.docx.writer import export_docx_async as export_docx_async

__all__ = ["export_docx", "export_docx_async"]
