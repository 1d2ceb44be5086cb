"""PPTX presentations into documents: ``import_pptx``, ``stream_pptx`` and ``import_pptx_async``
forward to the office facade's functions of the same names (``pavix.office``)."""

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
from pavix.types.content import TagSyntax, UnsupportedTagPolicy  # noqa: F401 -- as above

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge  # noqa: F401 -- as above

__all__ = ["import_pptx", "import_pptx_async", "stream_pptx"]


def _read(form: str, arguments: dict[str, Any]) -> Any:
    return reading.read_office("pptx", form, arguments)


_api.reader_functions(
    globals(),
    [row for row in _operations.READERS if row["name"] == "pptx"],
    "return _read({form!r}, locals())",
    _operations.FORM_RETURNS,
)
