"""Re-exports ``pavix._formats.tmx.models`` under its public path."""

from pavix._formats.tmx.models import HeaderData as HeaderData
from pavix._formats.tmx.models import TmxParseMode as TmxParseMode

__all__ = ["HeaderData", "TmxParseMode"]
