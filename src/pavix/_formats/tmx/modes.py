"""How much of a TMX unit is read: the mode the TMX import calls take.

``pavix.parsers.tmx.models`` re-exports it; it is defined here so that the import calls can
name their default without importing every reader.
"""

from __future__ import annotations

import enum

from pavix._enumeration import enumeration as _enumeration

__all__ = ["TmxParseMode"]


@_enumeration(enum.StrEnum)
class TmxParseMode:
    """How much of a TMX unit is read: everything, the texts, or the texts and status."""

    FULL = "full"
    TEXT = "text"
    TEXT_WITH_STATUS = "text_status"


# Named, printed and pickled under its public home, as it was before it moved here.
TmxParseMode.__module__ = "pavix.parsers.tmx.models"
