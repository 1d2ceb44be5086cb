# Written from pavix/exporters/po.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.po.writer import export_po as export_po
from pavix._formats.po.writer import export_po_async as export_po_async

__all__ = ["export_po", "export_po_async"]
