"""XLSX workbooks into documents: ``import_xlsx``, ``stream_xlsx`` and ``import_xlsx_async``,
read through the format's reader (``pavix.parsers.xlsx.extraction.XlsxExtractor``)."""

# ruff: noqa: F822 -- the reading functions are made from the rows of pavix._operations

from __future__ import annotations

from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix import _api, _operations
from pavix._formats._shared import reading
from pavix._reading.projection import (  # noqa: F401 -- in the rows' annotations
    ExtractItem,
    PlaceholderSyntaxes,
)
from pavix.data.structure import BaseStructure, StreamingStructure  # noqa: F401 -- as above
from pavix.importers._assembly import _build_xlsx_structure
from pavix.types.content import TagSyntax, UnsupportedTagPolicy  # noqa: F401 -- as above

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge  # noqa: F401 -- as above

__all__ = ["import_xlsx", "import_xlsx_async", "stream_xlsx"]

READER = reading.Reader(
    "pavix.parsers.xlsx.extraction",
    "XlsxExtractor",
    "XLSX",
    _build_xlsx_structure,
    "Parsing XLSX",
    True,
)


def _read(form: str, arguments: dict[str, Any]) -> Any:
    return reading.read(READER, form, arguments)


_api.reader_functions(
    globals(),
    [row for row in _operations.READERS if row["name"] == "xlsx"],
    "return _read({form!r}, locals())",
    _operations.FORM_RETURNS,
)
