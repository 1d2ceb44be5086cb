"""Re-exports ``pavix._formats.tmx.tags`` under its public path."""

from pavix._formats.tmx.tags import TmxTagParser as TmxTagParser

__all__ = ["TmxTagParser"]
