# Written from pavix/exporters/regen.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix._formats.csv.regen import regen_csv as regen_csv
from pavix._formats.csv.regen import regen_csv_async as regen_csv_async
from pavix._formats.docx.regen import regen_docx as regen_docx
from pavix._formats.docx.regen import regen_docx_async as regen_docx_async
from pavix._formats.html.regen import regen_html as regen_html
from pavix._formats.html.regen import regen_html_async as regen_html_async
from pavix._formats.idml.regen import regen_idml as regen_idml
from pavix._formats.idml.regen import regen_idml_async as regen_idml_async
from pavix._formats.json_i18n.regen import regen_json_i18n as regen_json_i18n
from pavix._formats.json_i18n.regen import regen_json_i18n_async as regen_json_i18n_async
from pavix._formats.po.regen import regen_po as regen_po
from pavix._formats.po.regen import regen_po_async as regen_po_async
from pavix._formats.pptx.regen import regen_pptx as regen_pptx
from pavix._formats.pptx.regen import regen_pptx_async as regen_pptx_async
from pavix._formats.tmx.regen import regen_tmx as regen_tmx
from pavix._formats.tmx.regen import regen_tmx_async as regen_tmx_async
from pavix._formats.xliff.regen import regen_xliff as regen_xliff
from pavix._formats.xliff.regen import regen_xliff_async as regen_xliff_async
from pavix._formats.xlsx.regen import regen_xlsx as regen_xlsx
from pavix._formats.xlsx.regen import regen_xlsx_async as regen_xlsx_async
from pavix.data.structure import BaseStructure, StreamingStructure

__all__ = [
    "regen_csv",
    "regen_csv_async",
    "regen_docx",
    "regen_docx_async",
    "regen_html",
    "regen_html_async",
    "regen_idml",
    "regen_idml_async",
    "regen_json_i18n",
    "regen_json_i18n_async",
    "regen_po",
    "regen_po_async",
    "regen_pptx",
    "regen_pptx_async",
    "regen_tmx",
    "regen_tmx_async",
    "regen_xliff",
    "regen_xliff_async",
    "regen_xlsx",
    "regen_xlsx_async",
]

Structure: TypeAlias = BaseStructure | StreamingStructure
