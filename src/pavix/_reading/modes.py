"""How a PO catalogue's fields become source and target: the mode the PO import calls take.

``pavix.parsers.po.extraction`` re-exports it; it is defined here so that the import calls
can name their default without importing every reader.
"""

from __future__ import annotations

from pavix._reporting.table import ErrorCode, make_error
from pavix.compat import StrEnum
from pavix.pavixcore import records as _records

__all__ = ["PoImportMode", "normalize_po_import_mode", "po_import_mode_of"]


class PoImportMode(StrEnum):
    """How a catalogue's fields become source and target."""

    AUTO = "auto"
    GETTEXT = "gettext"
    MSGID_AS_SOURCE = "msgid_as_source"
    SOURCE = "source"
    TARGET_AS_SOURCE = "target_as_source"
    MSGID_AS_ID = "msgid_as_id"


# Named, printed and pickled under its public home, as it was before it moved here.
PoImportMode.__module__ = "pavix.parsers.po.extraction"

_ALIASES = {"msgid_as_source": PoImportMode.GETTEXT, "msgid_as_id": PoImportMode.TARGET_AS_SOURCE}


def normalize_po_import_mode(mode: PoImportMode | str) -> PoImportMode:
    """The member for `mode` (a member or its value), the aliases resolved."""
    value = mode.value if isinstance(mode, PoImportMode) else mode
    _records.expect(value, str, "str")
    return po_import_mode_of(value)


def po_import_mode_of(mode: PoImportMode | str) -> PoImportMode:
    """``normalize_po_import_mode`` of a `mode` whose type the caller has checked: the value
    alone is judged."""
    value = mode.value if isinstance(mode, PoImportMode) else mode
    try:
        return _ALIASES.get(value) or PoImportMode(value)
    except ValueError:
        known = ", ".join(member.value for member in PoImportMode)
        raise make_error(ErrorCode.argument_mode_not_valid_poimportmode_one, value, known) from None
