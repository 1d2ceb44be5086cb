"""Reading HTML pages: ``HtmlExtractor``."""

from pavix.parsers.html.extraction import HtmlExtractor

__all__ = ["HtmlExtractor"]
