"""The TMX reader's records: how much of a unit to read, and a header as read."""

from __future__ import annotations

import dataclasses
import enum

__all__ = ["HeaderData", "TmxParseMode"]


class TmxParseMode(enum.StrEnum):
    """How much of a TMX unit is read: everything, the texts, or the texts and status."""

    FULL = "full"
    TEXT = "text"
    TEXT_WITH_STATUS = "text_status"


@dataclasses.dataclass
class HeaderData:
    """A TMX ``header`` element: the producing tool, its date, languages and extensions."""

    origin: str
    timestamp: str
    srclang: str
    tgtlang: str
    extensions: dict[str, str]
