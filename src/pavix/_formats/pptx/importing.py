"""PPTX presentations into documents: ``import_pptx``, ``stream_pptx`` and ``import_pptx_async``
forward to the office facade's functions of the same names (``pavix.office``)."""

from __future__ import annotations

from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix._formats._shared import reading
from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
)
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._formats._shared.office.signature_types import OfficeSource
    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = ["import_pptx", "import_pptx_async", "stream_pptx"]


def _read(form: str, arguments: dict[str, Any]) -> Any:
    return reading.read_office("pptx", form, arguments)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.reader_functions(
#     [row for row in _operations.READERS if row["name"] == "pptx"],
#     "return _read({form!r}, locals())",
#     _operations.FORM_RETURNS,
# )
def import_pptx(
    filepath: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The PPTX package as a document, read by the office import."""
    return _read("import", locals())


def stream_pptx(
    filepath: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    progress: bool = False,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The PPTX package as a stream, read by the office import."""
    return _read("stream", locals())


def import_pptx_async(
    filepath: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The PPTX package's units for an event loop, read by the office import."""
    return _read("async", locals())


# End of the functions made from the rows.
