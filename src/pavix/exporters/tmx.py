"""Re-exports ``pavix._formats.tmx.writer`` under its public path."""

from pavix._formats.tmx.writer import _export_tmx as _export_tmx
from pavix._formats.tmx.writer import export_tmx as export_tmx
from pavix._formats.tmx.writer import export_tmx_async as export_tmx_async
from pavix._formats.tmx.writer import export_tmx_from_json as export_tmx_from_json

__all__ = ["export_tmx", "export_tmx_async", "export_tmx_from_json"]
