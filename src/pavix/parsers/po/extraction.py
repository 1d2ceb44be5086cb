"""Re-exports ``pavix._formats.po.reader`` under its public path."""

from pavix._formats.po.reader import _PO_ID_MEMORY_BYTES as _PO_ID_MEMORY_BYTES
from pavix._formats.po.reader import _PO_ID_MEMORY_COUNT as _PO_ID_MEMORY_COUNT
from pavix._formats.po.reader import PoExtractor as PoExtractor
from pavix._formats.po.reader import PoImportMode as PoImportMode
from pavix._formats.po.reader import _PoIdIndex as _PoIdIndex
from pavix._formats.po.reader import normalize_po_import_mode as normalize_po_import_mode

__all__ = ["PoImportMode", "normalize_po_import_mode", "PoExtractor"]
