# Written from pavix/_formats/tmx/xml_utils.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterator
from typing import IO

from lxml.etree import _Element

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

def clear_element(element: _Element) -> None: ...
def element_children(element: _Element, name: str | None = None) -> Iterator: ...
def find_child(element: _Element, name: str) -> _Element | None: ...
def is_tag(element: _Element, local: str) -> bool: ...
def iterparse_safe(
    source: str | bytes | IO[bytes],
    events: tuple[str, ...],
    tag: str | tuple[str, ...] | None = None,
) -> Iterator[tuple[str, _Element]]: ...
def local_name(tag: object) -> str: ...
def qualified_name(element: _Element) -> str: ...
def xml_namespace_data(element: _Element) -> str: ...
