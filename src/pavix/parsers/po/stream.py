"""Re-exports ``pavix._formats.po.stream`` under its public path."""

from pavix._formats.po.stream import _MAX_PO_ENTRY_BYTES as _MAX_PO_ENTRY_BYTES
from pavix._formats.po.stream import _MAX_PO_ENTRY_LINES as _MAX_PO_ENTRY_LINES
from pavix._formats.po.stream import _MAX_PO_LINE_BYTES as _MAX_PO_LINE_BYTES
from pavix._formats.po.stream import _MAX_REPEATED_FIELDS as _MAX_REPEATED_FIELDS
from pavix._formats.po.stream import PoEntryRecord as PoEntryRecord
from pavix._formats.po.stream import iter_po_entries as iter_po_entries
from pavix._formats.po.stream import metadata_from_header as metadata_from_header

__all__ = ["PoEntryRecord", "iter_po_entries", "metadata_from_header"]
