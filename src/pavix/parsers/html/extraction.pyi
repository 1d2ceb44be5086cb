# Written from pavix/parsers/html/extraction.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.html.reader import HtmlExtractor as HtmlExtractor
from pavix._formats.html.reader import ReadableHtml as ReadableHtml

__all__ = ["HtmlExtractor", "ReadableHtml"]
