"""Reading HTML pages: ``HtmlExtractor``."""

from pavix._formats.html.reader import HtmlExtractor

__all__ = ["HtmlExtractor"]
