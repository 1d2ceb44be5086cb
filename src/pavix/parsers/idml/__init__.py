"""Reading IDML packages: ``IdmlExtractor``."""

from pavix._formats.idml.reader import IdmlExtractor

__all__ = ["IdmlExtractor"]
