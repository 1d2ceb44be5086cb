# Written from pavix/_formats/po/reader.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._reading.extractor import ProjectingExtractor
from pavix._reading.modes import PoImportMode as PoImportMode
from pavix._reading.modes import normalize_po_import_mode as normalize_po_import_mode
from pavix._types.content import TagSyntax

__all__ = ["PoImportMode", "normalize_po_import_mode", "PoExtractor"]

class PoExtractor(ProjectingExtractor):
    native_syntax: TagSyntax
    def __init__(
        self,
        filepath: str,
        source_locale: str = "",
        target_locale: str | None = None,
        mode: PoImportMode = PoImportMode.AUTO,
    ) -> None: ...
