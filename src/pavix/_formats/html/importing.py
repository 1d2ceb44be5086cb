"""HTML pages into documents: ``import_html``, ``stream_html`` and ``import_html_async``,
read through the format's reader (``pavix.parsers.html.extraction.HtmlExtractor``)."""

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
from pavix.importers._assembly import _build_html_structure
from pavix.types.content import TagSyntax, UnsupportedTagPolicy  # noqa: F401 -- as above

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge  # noqa: F401 -- as above

__all__ = ["import_html", "import_html_async", "stream_html"]

READER = reading.Reader(
    "pavix.parsers.html.extraction",
    "HtmlExtractor",
    "HTML",
    _build_html_structure,
    "Parsing HTML",
    False,
)


def _read(form: str, arguments: dict[str, Any]) -> Any:
    return reading.read(READER, form, arguments)


_api.reader_functions(
    globals(),
    [row for row in _operations.READERS if row["name"] == "html"],
    "return _read({form!r}, locals())",
    _operations.FORM_RETURNS,
)
