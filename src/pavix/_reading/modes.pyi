# Written from pavix/_reading/modes.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Literal

from pavix.compat import StrEnum

__all__ = ["PoImportMode", "normalize_po_import_mode", "po_import_mode_of"]

class PoImportMode(StrEnum):
    AUTO = "auto"
    GETTEXT = "gettext"
    MSGID_AS_SOURCE = "msgid_as_source"
    SOURCE = "source"
    TARGET_AS_SOURCE = "target_as_source"
    MSGID_AS_ID = "msgid_as_id"

def normalize_po_import_mode(
    mode: PoImportMode
    | Literal["auto", "gettext", "msgid_as_source", "source", "target_as_source", "msgid_as_id"],
) -> PoImportMode: ...
def po_import_mode_of(
    mode: PoImportMode
    | Literal["auto", "gettext", "msgid_as_source", "source", "target_as_source", "msgid_as_id"],
) -> PoImportMode: ...
