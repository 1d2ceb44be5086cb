# Written from pavix/stream/async_.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Literal

from pavix._formats.csv.importing import import_csv_async as csv
from pavix._formats.docx.importing import import_docx_async as docx
from pavix._formats.html.importing import import_html_async as html
from pavix._formats.idml.importing import import_idml_async as idml
from pavix._formats.json_i18n.importing import import_json_i18n_async as json_i18n
from pavix._formats.pavix.importing import import_pavix_async as pavix
from pavix._formats.pavix.importing import import_pavix_json_async as pavix_json
from pavix._formats.po.importing import import_po_async as po
from pavix._formats.pptx.importing import import_pptx_async as pptx
from pavix._formats.tmx.importing import import_tmx_async as tmx
from pavix._formats.tmx.modes import TmxParseMode
from pavix._formats.xliff.importing import import_xliff_async as xliff
from pavix._formats.xlsx.importing import import_xlsx_async as xlsx
from pavix._reading.async_bridge import AsyncExtractionBridge
from pavix._reading.projection import PlaceholderSyntaxes, TmxBatch
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.interchange_types import StringMode
from pavix.importers._dispatch import import_file_async as file

__all__ = [
    "csv",
    "docx",
    "file",
    "html",
    "idml",
    "json_i18n",
    "pavix",
    "pavix_json",
    "po",
    "pptx",
    "tmx",
    "tmx_batches",
    "to_dict",
    "write_jsonl",
    "xliff",
    "xlsx",
]

def tmx_batches(
    filepath: str | PathLike[str],
    source_language: str | None = None,
    target_language: str | None = None,
    domain: str | None = None,
    *,
    batch_size: int = 1000,
    mode: TmxParseMode | Literal["full", "text", "text_status"] = TmxParseMode.FULL,
    include_tags: bool = False,
    tag_syntax: TagSyntax
    | Literal[
        "native", "html", "xliff-1.2", "xliff-2.0", "xliff-2.1", "tmx-1.4", "idml", "docx", "pptx"
    ] = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy
    | Literal["error", "placeholder", "drop"] = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes: PlaceholderSyntaxes = None,
) -> AsyncExtractionBridge[TmxBatch]: ...
def to_dict(
    filepath: str | PathLike[str],
    source_language: str = "",
    target_language: str = "",
    domain: str = "",
    *,
    fields=...,
    strings: StringMode | Literal["sanitized", "raw"] = StringMode.SANITIZED,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes=None,
): ...
async def write_jsonl(
    filepath: str | PathLike[str],
    output: str | PathLike[str],
    context=None,
    *,
    include_tags: bool = False,
    tag_syntax: TagSyntax
    | Literal[
        "native", "html", "xliff-1.2", "xliff-2.0", "xliff-2.1", "tmx-1.4", "idml", "docx", "pptx"
    ] = TagSyntax.NATIVE,
    unsupported_tags: UnsupportedTagPolicy
    | Literal["error", "placeholder", "drop"] = UnsupportedTagPolicy.ERROR,
    runtime_placeholders: bool = True,
    inline_placeholders: bool = True,
    placeholder_syntaxes=None,
): ...
