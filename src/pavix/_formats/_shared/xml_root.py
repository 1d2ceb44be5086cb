"""The root check of the XML imports: a TMX path that holds XLIFF (or anything else) is
refused before a reader is built for it."""

from __future__ import annotations

from pavix._reporting.table import ErrorCode, error_text, make_error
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
    markup = _starts_like_markup(head)
    root = _peek_xml_root(head) if markup else ""
    if root != expected:
        found = root or "unknown"
        looks_like = "" if markup else _what_it_looks_like(head)
        raise make_error(
            ErrorCode.xml_root_unexpected, expected.upper(), filepath, found, looks_like
        )


# Byte-order marks and the UTF-16 forms of "<": a file starting with one of them may be XML.
_MARKUP_STARTS = (b"<", b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff", b"\x00<", b"<\x00")


def _starts_like_markup(head: bytes) -> bool:
    """Whether the first bytes that are not white space could begin an XML document: text
    before the first "<" (a catalogue whose header holds "<name@example.org>") cannot."""
    return head.lstrip(b" \t\r\n").startswith(_MARKUP_STARTS) or not head.strip()


def _what_it_looks_like(head: bytes) -> str:
    """The format the content seems to be in, for the message of a file that is not XML."""
    # Format detection is loaded by a refusal only: a read of a right file does without it.
    from pavix.format_detection import detect_format_from_bytes

    try:
        detected = detect_format_from_bytes(head)
    except ValueError:
        return error_text(ErrorCode.file_not_xml)
    return error_text(ErrorCode.file_not_xml_but, _FORMAT_NAMES.get(detected, detected))


_FORMAT_NAMES = {
    "po": "a gettext PO catalogue",
    "csv": "a CSV table",
    "json_i18n": "a JSON i18n file",
    "pavix_json": "a JSON document dump",
    "pavix": "an interchange (.pavix) file",
}
