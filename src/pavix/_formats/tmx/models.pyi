# Written from pavix/_formats/tmx/models.py by scripts/generate_stubs.py.
# Do not edit.

from dataclasses import dataclass

from pavix._formats.tmx.modes import TmxParseMode as TmxParseMode

__all__ = ["HeaderData", "TmxParseMode"]

@dataclass
class HeaderData:
    origin: str
    timestamp: str
    srclang: str
    tgtlang: str
    extensions: dict[str, str]
