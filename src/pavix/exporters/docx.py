"""Re-exports ``pavix._formats.docx.writer`` under its public path."""

from pavix._formats.docx.writer import export_docx as export_docx
from pavix._formats.docx.writer import export_docx_async as export_docx_async

__all__ = ["export_docx", "export_docx_async"]
