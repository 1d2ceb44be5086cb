"""Reading gettext PO and POT catalogues: ``PoExtractor``."""

from pavix._formats.po.reader import PoExtractor

__all__ = ["PoExtractor"]
