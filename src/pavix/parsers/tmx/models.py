"""The TMX reader's records: how much of a unit to read, and a header as read."""

from __future__ import annotations

import dataclasses

from pavix._reading.tmx_modes import TmxParseMode

__all__ = ["HeaderData", "TmxParseMode"]


@dataclasses.dataclass
class HeaderData:
    """A TMX ``header`` element: the producing tool, its date, languages and extensions."""

    origin: str
    timestamp: str
    srclang: str
    tgtlang: str
    extensions: dict[str, str]
