"""Which reader a file needs when the caller does not name its format.

``detect_format`` decides for a path: its suffix first (interchange text, CSV, the office
formats, HTML, PO, IDML), then the content (the interchange magic line, the JSON document
probe for ".json", the root element of XML); macro-enabled office files are refused.
``detect_format_from_bytes`` decides for a file's content held in memory. The probes run in
the core extension and read only the first bytes they need.
"""

from __future__ import annotations

from os import PathLike
from pathlib import Path

from pavix._enumeration import enumeration as _enumeration
from pavix.compat import StrEnum
from pavix.pavixcore import format_detection as _native

__all__ = ["PavixInputFormat", "detect_format", "detect_format_from_bytes"]


@_enumeration(StrEnum)
class PavixInputFormat:
    """The input formats detection chooses between."""

    PAVIX = "pavix"
    TMX = "tmx"
    XLIFF = "xliff"
    PAVIX_JSON = "pavix_json"
    CSV = "csv"
    XLSX = "xlsx"
    DOCX = "docx"
    PPTX = "pptx"
    HTML = "html"
    PO = "po"
    JSON_I18N = "json_i18n"
    IDML = "idml"


# The probes' bounds, as the native probes apply them.
_PAVIX_MAX_LINE_BYTES = _native.MAX_MAGIC_LINE_BYTES
_JSON_PROBE_CHUNK_CHARS = _native.JSON_PROBE_CHUNK_CHARS
_JSON_PROBE_CAPTURE_CHARS = _native.JSON_PROBE_CAPTURE_CHARS
_JSON_PROBE_MAX_DEPTH = _native.JSON_PROBE_MAX_DEPTH
_ZIP_PROBE_MAX_ENTRIES = _native.ZIP_PROBE_MAX_ENTRIES
_ZIP_PROBE_MAX_CONTENT_TYPES_BYTES = _native.ZIP_PROBE_MAX_CONTENT_TYPES_BYTES
_MACRO_ENABLED_OFFICE_SUFFIXES = frozenset(
    {".docm", ".dotm", ".pptm", ".potm", ".ppsm", ".sldm", ".xlsm", ".xltm", ".xlam"}
)


class _MacroEnabledOfficeError(ValueError):
    """A macro-enabled office package in memory; leaves the module as a plain ValueError."""


class _ZipProbeLimitError(ValueError):
    """A ZIP buffer with too many members; leaves the module as a plain ValueError."""


class _JsonProbeError(ValueError):
    """Malformed JSON met by the document probe; the probe then answers no."""


_MEMBERS = {member.value: member for member in PavixInputFormat}


def detect_format(filepath: str | PathLike[str]) -> PavixInputFormat:
    """The format of the file at ``filepath``; ValueError when no rule decides."""
    return _MEMBERS[_native.detect_path(str(Path(filepath)))]


def detect_format_from_bytes(data: bytes) -> PavixInputFormat:
    """The format of ``data``, a file's content; ValueError when nothing recognises it."""
    return _MEMBERS[_native.detect_bytes(data)]


def _path_has_pavix_magic(path: Path) -> bool:
    return _native.path_has_magic(str(path))


def _first_significant_line(data: bytes) -> bytes:
    return _native.first_significant_line(data)


def _path_has_pavix_json_schema(path: Path) -> bool:
    return _native.path_is_document_dump(str(path))


def _is_pavix_json_bytes(data: bytes) -> bool:
    return _native.bytes_are_document_dump(data)


def _office_path_format(path: Path, expected: PavixInputFormat) -> PavixInputFormat:
    return _MEMBERS[_native.office_path_format(str(path), expected.value)]


def _format_from_root(root_name: str) -> PavixInputFormat:
    return _MEMBERS[_native.format_from_root(root_name)]
