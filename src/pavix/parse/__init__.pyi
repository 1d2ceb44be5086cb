# Written from pavix/parse/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from collections.abc import Iterable, Sequence
from os import PathLike
from typing import Literal

from pavix._formats.csv.importing import import_csv as csv
from pavix._formats.csv.importing import import_csv_targets as csv_targets
from pavix._formats.docx.importing import import_docx as docx
from pavix._formats.html.importing import import_html as html
from pavix._formats.idml.importing import import_idml as idml
from pavix._formats.json_i18n.importing import import_json_i18n as json_i18n
from pavix._formats.pavix.importing import import_pavix as pavix
from pavix._formats.pavix.importing import import_pavix_json as pavix_json
from pavix._formats.po.importing import import_po as po
from pavix._formats.po.importing import import_po_targets as po_targets
from pavix._formats.pptx.importing import import_pptx as pptx
from pavix._formats.tmx.importing import import_tmx as tmx
from pavix._formats.tmx.importing import import_tmx_parallel as tmx_parallel
from pavix._formats.tmx.modes import TmxParseMode as TmxParseMode
from pavix._formats.tmx.parallel import TmxParallelOptions as TmxParallelOptions
from pavix._formats.xliff.importing import import_xliff as xliff
from pavix._formats.xlsx.importing import import_xlsx as xlsx
from pavix._formats.xlsx.importing import import_xlsx_targets as xlsx_targets
from pavix._types.content import TagSyntax, UnsupportedTagPolicy
from pavix.data.interchange_types import StringMode
from pavix.data.structure import BaseStructure
from pavix.importers._dispatch import import_file as file
from pavix.parse import async_ as async_
from pavix.parse import write as write
from pavix.placeholders import PlaceholderSyntax

__all__ = [
    "TmxParallelOptions",
    "TmxParseMode",
    "async_",
    "csv",
    "csv_targets",
    "docx",
    "file",
    "files",
    "html",
    "idml",
    "json_i18n",
    "pavix",
    "pavix_json",
    "po",
    "po_targets",
    "pptx",
    "tmx",
    "tmx_parallel",
    "to_dict",
    "write",
    "xliff",
    "xlsx",
    "xlsx_targets",
]

def files(
    filepaths: Iterable[str | PathLike[str]],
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
    placeholder_syntaxes: Sequence[PlaceholderSyntax | str] | None = None,
) -> list[BaseStructure]: ...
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
