"""Re-exports ``pavix._formats.tmx.props`` under its public path."""

from pavix._formats.tmx.props import ParsedTmxProps as ParsedTmxProps
from pavix._formats.tmx.props import TmxProps as TmxProps

__all__ = ["ParsedTmxProps", "TmxProps"]
