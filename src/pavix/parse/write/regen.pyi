# Written from pavix/parse/write/regen.py by scripts/generate_stubs.py.
# Do not edit.

from typing import TypeAlias

from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.exporters.regen import regen_csv as csv
from pavix.exporters.regen import regen_csv_async as csv_async
from pavix.exporters.regen import regen_docx as docx
from pavix.exporters.regen import regen_docx_async as docx_async
from pavix.exporters.regen import regen_html as html
from pavix.exporters.regen import regen_html_async as html_async
from pavix.exporters.regen import regen_idml as idml
from pavix.exporters.regen import regen_idml_async as idml_async
from pavix.exporters.regen import regen_json_i18n as json
from pavix.exporters.regen import regen_json_i18n_async as json_async
from pavix.exporters.regen import regen_po as po
from pavix.exporters.regen import regen_po_async as po_async
from pavix.exporters.regen import regen_pptx as pptx
from pavix.exporters.regen import regen_pptx_async as pptx_async
from pavix.exporters.regen import regen_tmx as tmx
from pavix.exporters.regen import regen_tmx_async as tmx_async
from pavix.exporters.regen import regen_xliff as xliff
from pavix.exporters.regen import regen_xliff_async as xliff_async
from pavix.exporters.regen import regen_xlsx as xlsx
from pavix.exporters.regen import regen_xlsx_async as xlsx_async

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
