"""The root check of the XML imports: a TMX path that holds XLIFF (or anything else) is
refused before a reader is built for it."""

from __future__ import annotations

from pavix.pavixcore import importers as _native

__all__ = [
    "_peek_xml_root",
    "_validate_xml_root",
]


def _peek_xml_root(data: bytes) -> str:
    """The lower-cased local name of the first element in ``data``, or "" when none starts.

    The prolog is skipped as XML defines it: declarations and processing instructions to
    "?>", comments to "-->", a document type with its internal subset to its own ">".
    """
    return _native.peek_xml_root(data)


def _validate_xml_root(filepath: str, expected: str) -> None:
    """Raises ValueError unless the root element of the file is ``expected`` (lower case).

    Only the first bytes are read; a missing or unreadable file raises the system's error.
    """
    with open(filepath, "rb") as file:
        head = file.read(_native.ROOT_PEEK_BYTES)
    root = _peek_xml_root(head)
    if root != expected:
        found = root or "unknown"
        raise ValueError(f"Expected {expected.upper()} XML root in {filepath!r}, found {found!r}")
