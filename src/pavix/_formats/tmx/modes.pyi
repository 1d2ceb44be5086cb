# Written from pavix/_formats/tmx/modes.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.parsers.tmx.models import TmxParseMode as TmxParseMode

__all__ = ["TmxParseMode"]
