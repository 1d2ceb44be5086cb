"""IDML packages into documents: ``import_idml``, ``stream_idml`` and ``import_idml_async``,
read through the format's reader (``pavix.parsers.idml.extraction.IdmlExtractor``)."""

from __future__ import annotations

from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix._formats._shared import reading
from pavix._reading.assembly import _build_idml_structure
from pavix._reading.projection import (
    ExtractItem,
    PlaceholderSyntaxes,
)
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Any

    from pavix._reading.async_bridge import AsyncExtractionBridge

__all__ = ["import_idml", "import_idml_async", "stream_idml"]

READER = reading.Reader(
    "pavix.parsers.idml.extraction",
    "IdmlExtractor",
    "IDML",
    _build_idml_structure,
    "Parsing IDML",
    False,
)


def _read(form: str, arguments: dict[str, Any]) -> Any:
    return reading.read(READER, form, arguments)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.reader_functions(
#     [row for row in _operations.READERS if row["name"] == "idml"],
#     "return _read({form!r}, locals())",
#     _operations.FORM_RETURNS,
# )
def import_idml(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The IDML package as a document; with ``progress`` under a bar "Parsing IDML"."""
    return _read("import", locals())


def stream_idml(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The IDML package as a stream; its first story text is read now."""
    return _read("stream", locals())


def import_idml_async(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The IDML package's units for an event loop, read on the bridge's worker."""
    return _read("async", locals())


# End of the functions made from the rows.
