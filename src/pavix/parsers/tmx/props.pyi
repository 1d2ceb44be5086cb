# Written from pavix/parsers/tmx/props.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.tmx.props import ParsedTmxProps as ParsedTmxProps
from pavix._formats.tmx.props import TmxProps as TmxProps

__all__ = ["ParsedTmxProps", "TmxProps"]
