# Written from pavix/_formats/html/reader.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.parsers.html.extraction import HtmlExtractor as HtmlExtractor
from pavix.parsers.html.extraction import ReadableHtml as ReadableHtml

__all__ = ["HtmlExtractor", "ReadableHtml"]
