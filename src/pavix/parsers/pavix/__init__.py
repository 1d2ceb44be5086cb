"""Reading interchange files (``.pavix``): ``PavixExtractor``."""

from pavix.parsers.pavix.extraction import PavixExtractor

__all__ = ["PavixExtractor"]
