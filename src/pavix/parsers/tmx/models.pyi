# Written from pavix/parsers/tmx/models.py by scripts/generate_stubs.py.
# Do not edit.

from dataclasses import dataclass
from enum import StrEnum

__all__ = ["HeaderData", "TmxParseMode"]

@dataclass
class HeaderData:
    origin: str
    timestamp: str
    srclang: str
    tgtlang: str
    extensions: dict[str, str]

class TmxParseMode(StrEnum):
    FULL = "full"
    TEXT = "text"
    TEXT_WITH_STATUS = "text_status"
