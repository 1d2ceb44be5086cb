"""An element handed in by a caller, as the markup the native walks read."""

from __future__ import annotations

from lxml import etree


def element_markup(element: etree._Element) -> bytes:
    """The element's own markup (its tail left out) with the namespaces in scope declared."""
    return etree.tostring(element, encoding="utf-8", with_tail=False)
