# Written from pavix/parsers/po/stream.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.po.stream import PoEntryRecord as PoEntryRecord
from pavix._formats.po.stream import iter_po_entries as iter_po_entries
from pavix._formats.po.stream import metadata_from_header as metadata_from_header

__all__ = ["PoEntryRecord", "iter_po_entries", "metadata_from_header"]
