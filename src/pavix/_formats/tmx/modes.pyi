# Written from pavix/_formats/tmx/modes.py by scripts/generate_stubs.py.
# Do not edit.

from enum import StrEnum

__all__ = ["TmxParseMode"]

class TmxParseMode(StrEnum):
    FULL = "full"
    TEXT = "text"
    TEXT_WITH_STATUS = "text_status"
