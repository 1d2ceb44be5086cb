"""Reading IDML packages: ``IdmlExtractor``."""

from pavix.parsers.idml.extraction import IdmlExtractor

__all__ = ["IdmlExtractor"]
