# Written from pavix/parsers/tmx/header.py by scripts/generate_stubs.py.
# Do not edit.

from lxml.etree import _Element

from pavix.parsers.tmx.models import HeaderData

__all__ = ["TmxHeaderParser"]

class TmxHeaderParser:
    def parse(self, element: _Element) -> HeaderData: ...
