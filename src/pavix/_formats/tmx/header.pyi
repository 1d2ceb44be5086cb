# Written from pavix/_formats/tmx/header.py by scripts/generate_stubs.py.
# Do not edit.

from lxml.etree import _Element

from pavix._formats.tmx.models import HeaderData

__all__ = ["TmxHeaderParser"]

class TmxHeaderParser:
    def parse(self, element: _Element) -> HeaderData: ...
