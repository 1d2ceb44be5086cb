# Written from pavix/_formats/tmx/props.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.parsers.tmx.props import ParsedTmxProps as ParsedTmxProps
from pavix.parsers.tmx.props import TmxProps as TmxProps

__all__ = ["ParsedTmxProps", "TmxProps"]
