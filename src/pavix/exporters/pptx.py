"""Re-exports ``pavix._formats.pptx.writer`` under its public path."""

from pavix._formats.pptx.writer import export_pptx as export_pptx
from pavix._formats.pptx.writer import export_pptx_async as export_pptx_async

__all__ = ["export_pptx", "export_pptx_async"]
