# Written from pavix/_formats/pptx/importing.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix._formats._shared.office.signature_types import OfficeSource
from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.projection import ExtractItem, PlaceholderSyntaxes
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.types.content import TagSyntax, UnsupportedTagPolicy

__all__ = ["import_pptx", "import_pptx_async", "stream_pptx"]

def import_pptx(
    filepath: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    progress: bool = True,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> BaseStructure: ...
def import_pptx_async(
    filepath: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[ExtractItem]: ...
def stream_pptx(
    filepath: OfficeSource,
    source_locale: str = "",
    target_locale: str | None = None,
    *,
    options: Any = None,
    progress: bool = False,
    include_tags: bool = False,
    tag_syntax: TagSyntax | str = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy | str = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> StreamingStructure: ...
