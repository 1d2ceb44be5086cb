"""Re-exports ``pavix._formats.tmx.modes`` under its earlier path."""

from pavix._formats.tmx.modes import TmxParseMode as TmxParseMode

__all__ = ["TmxParseMode"]
