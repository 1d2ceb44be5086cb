# Written from pavix/parsers/po/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.po.reader import PoExtractor as PoExtractor
from pavix._formats.po.reader import PoImportMode as PoImportMode
from pavix._formats.po.reader import normalize_po_import_mode as normalize_po_import_mode

__all__ = ["PoImportMode", "normalize_po_import_mode", "PoExtractor"]
