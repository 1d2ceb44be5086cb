# Written from pavix/_formats/tmx/models.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.tmx.modes import TmxParseMode as TmxParseMode
from pavix.parsers.tmx.models import HeaderData as HeaderData

__all__ = ["HeaderData", "TmxParseMode"]
