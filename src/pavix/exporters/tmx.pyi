# Written from pavix/exporters/tmx.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.tmx.writer import export_tmx as export_tmx
from pavix._formats.tmx.writer import export_tmx_async as export_tmx_async
from pavix._formats.tmx.writer import export_tmx_from_json as export_tmx_from_json

__all__ = ["export_tmx", "export_tmx_async", "export_tmx_from_json"]
