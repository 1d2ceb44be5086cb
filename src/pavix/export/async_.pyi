# Written from pavix/export/async_.py by scripts/generate_stubs.py.
# Do not edit.

from pavix._formats.csv.writer import export_csv_async as csv
from pavix._formats.docx.writer import export_docx_async as docx
from pavix._formats.html.writer import export_html_async as html
from pavix._formats.idml.writer import export_idml_async as idml
from pavix._formats.json_i18n.writer import export_json_i18n_async as json
from pavix._formats.pavix.writer import export_pavix_async as pavix
from pavix._formats.po.writer import export_po_async as po
from pavix._formats.pptx.writer import export_pptx_async as pptx
from pavix._formats.tmx.writer import export_tmx_async as tmx
from pavix._formats.xliff.writer import export_xliff_async as xliff
from pavix._formats.xlsx.writer import export_xlsx_async as xlsx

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
json_i18n = json
