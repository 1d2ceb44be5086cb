"""Key/value JSON localisation files into documents: ``import_json_i18n``,
``stream_json_i18n`` and ``import_json_i18n_async``, read through the format's reader
(``pavix.parsers.json_i18n.extraction.JsonI18nExtractor``)."""

from __future__ import annotations

from collections.abc import Callable, Mapping  # noqa: F401 -- in the rows' annotations

from pavix._formats._shared import reading
from pavix._reading.assembly import _build_json_i18n_structure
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

__all__ = ["import_json_i18n", "import_json_i18n_async", "stream_json_i18n"]

READER = reading.Reader(
    "pavix.parsers.json_i18n.extraction",
    "JsonI18nExtractor",
    "JSON i18n",
    _build_json_i18n_structure,
    "Parsing JSON",
    True,
)


def _read(form: str, arguments: dict[str, Any]) -> Any:
    return reading.read(READER, form, arguments)


# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.reader_functions(
#     [row for row in _operations.READERS if row["name"] == "json_i18n"],
#     "return _read({form!r}, locals())",
#     _operations.FORM_RETURNS,
# )
def import_json_i18n(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | None = None,
    target_filepaths: Mapping[str, str] | None = None,
    *,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure:
    """The JSON i18n file (and its target files) as a document; bar "Parsing JSON"."""
    return _read("import", locals())


def stream_json_i18n(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | None = None,
    target_filepaths: Mapping[str, str] | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure:
    """The JSON i18n file as a stream; its first key is read now."""
    return _read("stream", locals())


def import_json_i18n_async(
    filepath: str,
    source_locale: str = "",
    target_locale: str | None = None,
    target_filepath: str | None = None,
    target_filepaths: Mapping[str, str] | None = None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]:
    """The JSON i18n file's units for an event loop, read on the bridge's worker."""
    return _read("async", locals())


# End of the functions made from the rows.
