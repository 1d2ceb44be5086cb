"""Re-exports ``pavix._formats.tmx.base`` under its public path."""

from pavix._formats.tmx.base import TmxParser as TmxParser

__all__ = ["TmxParser"]
