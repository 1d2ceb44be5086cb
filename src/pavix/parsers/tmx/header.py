"""Re-exports ``pavix._formats.tmx.header`` under its public path."""

from pavix._formats.tmx.header import TmxHeaderParser as TmxHeaderParser

__all__ = ["TmxHeaderParser"]
