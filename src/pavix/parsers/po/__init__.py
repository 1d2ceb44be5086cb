"""Reading gettext PO and POT catalogues: ``PoExtractor``."""

from pavix.parsers.po.extraction import PoExtractor

__all__ = ["PoExtractor"]
