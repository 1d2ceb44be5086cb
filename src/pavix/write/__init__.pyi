# Written from pavix/write/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from pavix.exporters.csv import export_csv as csv
from pavix.exporters.docx import export_docx as docx
from pavix.exporters.html import export_html as html
from pavix.exporters.idml import export_idml as idml
from pavix.exporters.json_i18n import export_json_i18n as json
from pavix.exporters.pavix import export_pavix as pavix
from pavix.exporters.po import export_po as po
from pavix.exporters.pptx import export_pptx as pptx
from pavix.exporters.tmx import export_tmx as tmx
from pavix.exporters.xliff import export_xliff as xliff
from pavix.exporters.xlsx import export_xlsx as xlsx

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
