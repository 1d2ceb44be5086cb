# Written from pavix/_formats/po/regen.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.regen import regen_po as regen_po
from pavix.exporters.regen import regen_po_async as regen_po_async

__all__ = ["regen_po", "regen_po_async"]
