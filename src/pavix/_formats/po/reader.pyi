# Written from pavix/_formats/po/reader.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._reading.modes import PoImportMode as PoImportMode
from pavix._reading.modes import normalize_po_import_mode as normalize_po_import_mode
from pavix.parsers.po.extraction import PoExtractor as PoExtractor

__all__ = ["PoImportMode", "normalize_po_import_mode", "PoExtractor"]
