# Written from pavix/parse/write/async_.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.csv import export_csv_async as csv
from pavix.exporters.docx import export_docx_async as docx
from pavix.exporters.html import export_html_async as html
from pavix.exporters.idml import export_idml_async as idml
from pavix.exporters.json_i18n import export_json_i18n_async as json
from pavix.exporters.pavix import export_pavix_async as pavix
from pavix.exporters.po import export_po_async as po
from pavix.exporters.pptx import export_pptx_async as pptx
from pavix.exporters.tmx import export_tmx_async as tmx
from pavix.exporters.xliff import export_xliff_async as xliff
from pavix.exporters.xlsx import export_xlsx_async as xlsx

__all__ = [
    "csv",
    "docx",
    "html",
    "idml",
    "json",
    "json_i18n",
    "pavix",
    "po",
    "pptx",
    "tmx",
    "xliff",
    "xlsx",
]

Structure: TypeAlias = BaseStructure | StreamingStructure
json_i18n = json
