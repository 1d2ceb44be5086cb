# Written from pavix/parsers/html/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.html.reader import HtmlExtractor as HtmlExtractor

__all__ = ["HtmlExtractor"]
