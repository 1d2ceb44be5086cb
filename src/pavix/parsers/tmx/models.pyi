# Written from pavix/parsers/tmx/models.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.tmx.models import HeaderData as HeaderData
from pavix._formats.tmx.models import TmxParseMode as TmxParseMode

__all__ = ["HeaderData", "TmxParseMode"]
