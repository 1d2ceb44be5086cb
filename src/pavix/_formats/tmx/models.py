"""The TMX reader's records: how much of a unit to read, and a header as read."""

from __future__ import annotations

import dataclasses

from pavix._formats.tmx.modes import TmxParseMode
from pavix._public_home import public_home

__all__ = ["HeaderData", "TmxParseMode"]


@dataclasses.dataclass
class HeaderData:
    """A TMX ``header`` element: the producing tool, its date, languages and extensions."""

    origin: str
    timestamp: str
    srclang: str
    tgtlang: str
    extensions: dict[str, str]


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.tmx.models", HeaderData)
