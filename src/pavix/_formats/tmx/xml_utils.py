"""XML helpers shared by every reader of XML input.

Every event-driven parse starts through ``iterparse_safe``, which forbids network access and
leaves entity references unsubstituted, so a document can neither make the reader fetch
anything nor smuggle a local file or an exponential expansion into its text. The other
helpers match names without regard to namespaces, record the namespace prefixes an inline
code needs to be written back, and release finished elements while a large file streams.
"""

from __future__ import annotations

from collections.abc import Iterator
from typing import IO, Protocol

from lxml import etree

from pavix._public_home import public_home
from pavix.pavixcore import records as _records

__all__ = [
    "clear_element",
    "element_children",
    "find_child",
    "is_tag",
    "iterparse_safe",
    "local_name",
    "qualified_name",
    "xml_namespace_data",
]

# Opens a namespace text: then one "prefix=URI" line per prefix, no newline after the last.
_XML_NAMESPACE_DATA_PREFIX = "pavix:xml-namespaces\n"


class _ElementWithNullablePrefix(Protocol):
    @property
    def prefix(self) -> str | None: ...


def iterparse_safe(
    source: str | bytes | IO[bytes],
    events: tuple[str, ...],
    tag: str | tuple[str, ...] | None = None,
) -> Iterator[tuple[str, etree._Element]]:
    """The parser's lazy (event, element) pairs, with network access and entities off.

    Everything else stays at the library's defaults for event-driven XML: no DTD loading or
    validation, no recovery from malformed input, no huge-tree mode, comments and
    processing instructions kept. Elements stay in the tree until ``clear_element``.
    """
    _records.expect(events, tuple, "tuple")
    if tag is not None:
        _records.expect(tag, (str, tuple), "str, tuple or None")
    return etree.iterparse(source, events=events, tag=tag, no_network=True, resolve_entities=False)


def local_name(tag: object) -> str:
    """The name after the namespace; empty for comments, instructions and entities."""
    if not isinstance(tag, str):
        return ""
    if tag.startswith("{"):
        return tag[tag.rfind("}") + 1 :]
    return tag


def _element_prefix(element: _ElementWithNullablePrefix) -> str:
    prefix = getattr(element, "prefix", None)
    return prefix if isinstance(prefix, str) else ""


def qualified_name(element: etree._Element) -> str:
    """The element's name as written: "prefix:local", or the local name without a prefix."""
    if not isinstance(element.tag, str):
        return ""
    prefix = _element_prefix(element)
    name = local_name(element.tag)
    return f"{prefix}:{name}" if prefix else name


def is_tag(element: etree._Element, local: str) -> bool:
    """Whether the element's local name is ``local``, in any namespace or none."""
    tag = element.tag
    _records.expect(tag, str, "str")
    _records.expect(local, str, "str")
    return tag == local or (tag.startswith("{") and tag.endswith("}" + local))


def element_children(element: etree._Element, name: str | None = None) -> Iterator:
    """The child nodes in document order; with ``name``, the elements of that local name."""
    if name is None:
        return element.iterchildren()
    _records.expect(name, str, "str")
    return (child for child in element.iterchildren() if local_name(child.tag) == name)


def find_child(element: etree._Element, name: str) -> etree._Element | None:
    """The first child element of local name ``name``, or None."""
    return next(element_children(element, name), None)


def xml_namespace_data(element: etree._Element) -> str:
    """The namespace text of the prefixes the element and its attributes are written with.

    Empty when the element uses no prefix; otherwise the marker, then one "prefix=URI" line
    per such prefix, in the order of the element's namespace map.
    """
    used = set()
    own = _element_prefix(element)
    if own:
        used.add(own)
    namespaces = element.nsmap
    _records.expect(namespaces, dict, "dict")
    for name in element.attrib:
        if isinstance(name, bytes):
            name = name.decode("utf-8")
        end = name.find("}")
        if not name.startswith("{") or end < 0:
            continue
        uri = name[1:end]
        for prefix, bound in namespaces.items():
            if prefix is not None and bound == uri:
                used.add(prefix)
                break
    if not used:
        return ""
    lines = [
        f"{prefix}={uri}"
        for prefix, uri in namespaces.items()
        if prefix is not None and prefix in used
    ]
    return _XML_NAMESPACE_DATA_PREFIX + "\n".join(lines)


def clear_element(element: etree._Element) -> None:
    """Empties a handled element and drops the siblings before it from its parent."""
    element.clear()
    parent = element.getparent()
    if parent is None:
        return
    while element.getprevious() is not None:
        del parent[0]


# Named, printed and pickled under the public path they have always had.
public_home(
    "pavix.parsers.tmx.xml_utils",
    clear_element,
    element_children,
    find_child,
    is_tag,
    iterparse_safe,
    local_name,
    qualified_name,
    xml_namespace_data,
)
