"""Re-exports ``pavix._formats.html.reader`` under its public path."""

from pavix._formats.html.reader import HtmlExtractor as HtmlExtractor
from pavix._formats.html.reader import ReadableHtml as ReadableHtml

__all__ = ["HtmlExtractor", "ReadableHtml"]
