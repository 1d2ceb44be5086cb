# Written from pavix/_reading/modes.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.parsers.po.extraction import PoImportMode as PoImportMode

__all__ = ["PoImportMode", "normalize_po_import_mode", "po_import_mode_of"]

def normalize_po_import_mode(mode: PoImportMode | str) -> PoImportMode: ...
def po_import_mode_of(mode: PoImportMode | str) -> PoImportMode: ...
