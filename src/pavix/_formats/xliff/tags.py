"""``XliffTagParser``: the inline content of an XLIFF ``source`` or ``target`` element.

The content becomes the triple (plain text, tag map, parts): text runs and codes in document
order, codes named "c0", "c1", ... with their positions counted in code points of plain text
and pair ids "p0", "p1", ... derived from their own id attributes, fresh for every element.
Containers (``g``, ``mrk``, ``pc``, ``sub`` and unknown elements with content) give an
opening and a closing code around their walked content; codes that carry native code as text
(``bpt``, ``ph``, ``sc``, ...) give one code whose ``original_text`` is their whole text.

The walk is native. The reader never builds an element tree for it: a unit's markup is
parsed into a compact tree in C++ and walked there. An element passed in here is serialised
once and reaches the same walk.
"""

from __future__ import annotations

from lxml import etree

from pavix._public_home import public_home
from pavix.pavixcore import records as _records
from pavix.pavixcore import xliff as _native

__all__ = ["XliffTagParser"]

InlineTriple = tuple[str, dict, list]


def _markup(element: etree._Element) -> bytes:
    _records.expect(element, etree._Element, "lxml element")
    return etree.tostring(element, encoding="utf-8", with_tail=False)


class XliffTagParser:
    """Parses the inline content of XLIFF segments; one instance serves any number."""

    def parse_fast(self, element: etree._Element) -> InlineTriple:
        """The triple; an element without children gives its text, no codes and no parts."""
        return _native.parse_inline(_markup(element), True)

    def parse(self, element: etree._Element) -> InlineTriple:
        """The triple of the full walk: a text-only element gives one text part."""
        return _native.parse_inline(_markup(element), False)


# Named, printed and pickled under the public path they have always had.
public_home("pavix.parsers.xliff.tags", XliffTagParser)
