# Written from pavix/parsers/po/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.po.reader import normalize_po_import_mode as normalize_po_import_mode
from pavix._reading.extractor import ProjectingExtractor
from pavix.compat import StrEnum
from pavix.types.content import TagSyntax

__all__ = ["PoImportMode", "normalize_po_import_mode", "PoExtractor"]

class PoImportMode(StrEnum):
    AUTO = "auto"
    GETTEXT = "gettext"
    MSGID_AS_SOURCE = "msgid_as_source"
    SOURCE = "source"
    TARGET_AS_SOURCE = "target_as_source"
    MSGID_AS_ID = "msgid_as_id"

class PoExtractor(ProjectingExtractor):
    native_syntax: TagSyntax
    def __init__(
        self,
        filepath: str,
        source_locale: str = "",
        target_locale: str | None = None,
        mode: PoImportMode = PoImportMode.AUTO,
    ) -> None: ...
