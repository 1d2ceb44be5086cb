# Written from pavix/stream/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from os import PathLike
from typing import Literal

from pavix._formats.csv.importing import stream_csv as csv
from pavix._formats.docx.importing import stream_docx as docx
from pavix._formats.html.importing import stream_html as html
from pavix._formats.idml.importing import stream_idml as idml
from pavix._formats.json_i18n.importing import stream_json_i18n as json_i18n
from pavix._formats.jsonl.writer import PavixJsonContext as PavixJsonContext
from pavix._formats.pavix.importing import stream_pavix as pavix
from pavix._formats.pavix.importing import stream_pavix_json as pavix_json
from pavix._formats.po.importing import stream_po as po
from pavix._formats.pptx.importing import stream_pptx as pptx
from pavix._formats.tmx.importing import stream_tmx as tmx
from pavix._formats.tmx.importing import stream_tmx_parallel as tmx_parallel
from pavix._formats.xliff.importing import stream_xliff as xliff
from pavix._formats.xlsx.importing import stream_xlsx as xlsx
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.interchange_types import StringMode
from pavix.importers._dispatch import stream_file as file
from pavix.stream import async_ as async_

__all__ = [
    "PavixJsonContext",
    "async_",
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
    "tmx_parallel",
    "to_dict",
    "write_jsonl",
    "xliff",
    "xlsx",
]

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
def write_jsonl(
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
