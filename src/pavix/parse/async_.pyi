# Written from pavix/parse/async_.py by scripts/generate_stubs.py.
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
from pavix._formats.xliff.importing import import_xliff_async as xliff
from pavix._formats.xlsx.importing import import_xlsx_async as xlsx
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
    "to_dict",
    "xliff",
    "xlsx",
]

async def to_dict(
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
