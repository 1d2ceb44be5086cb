# Written from pavix/parse/write/regen.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix._formats.csv.regen import regen_csv as csv
from pavix._formats.csv.regen import regen_csv_async as csv_async
from pavix._formats.docx.regen import regen_docx as docx
from pavix._formats.docx.regen import regen_docx_async as docx_async
from pavix._formats.html.regen import regen_html as html
from pavix._formats.html.regen import regen_html_async as html_async
from pavix._formats.idml.regen import regen_idml as idml
from pavix._formats.idml.regen import regen_idml_async as idml_async
from pavix._formats.json_i18n.regen import regen_json_i18n as json
from pavix._formats.json_i18n.regen import regen_json_i18n_async as json_async
from pavix._formats.po.regen import regen_po as po
from pavix._formats.po.regen import regen_po_async as po_async
from pavix._formats.pptx.regen import regen_pptx as pptx
from pavix._formats.pptx.regen import regen_pptx_async as pptx_async
from pavix._formats.tmx.regen import regen_tmx as tmx
from pavix._formats.tmx.regen import regen_tmx_async as tmx_async
from pavix._formats.xliff.regen import regen_xliff as xliff
from pavix._formats.xliff.regen import regen_xliff_async as xliff_async
from pavix._formats.xlsx.regen import regen_xlsx as xlsx
from pavix._formats.xlsx.regen import regen_xlsx_async as xlsx_async
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = [
    "csv",
    "csv_async",
    "docx",
    "docx_async",
    "html",
    "html_async",
    "idml",
    "idml_async",
    "json",
    "json_async",
    "json_i18n",
    "json_i18n_async",
    "po",
    "po_async",
    "pptx",
    "pptx_async",
    "tmx",
    "tmx_async",
    "xliff",
    "xliff_async",
    "xlsx",
    "xlsx_async",
]

Structure: TypeAlias = BaseStructure | StreamingStructure
json_i18n = json
json_i18n_async = json_async
