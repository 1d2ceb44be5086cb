"""Reading interchange files (``.pavix``): ``PavixExtractor``."""

from pavix._formats.pavix.reader import PavixExtractor

__all__ = ["PavixExtractor"]
