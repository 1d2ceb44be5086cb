# Written from pavix/_formats/tmx/markup.py by scripts/generate_stubs.py.
# Do not edit.

from lxml.etree import _Element

def element_markup(element: _Element) -> bytes: ...
