# Written from pavix/importers/__init__.py by scripts/generate_stubs.py.
# Do not edit.

from typing import Any

from pavix._formats._shared.targets import target_unit_as_target as target_unit_as_target
from pavix._formats.csv.importing import import_csv as import_csv
from pavix._formats.csv.importing import import_csv_async as import_csv_async
from pavix._formats.csv.importing import import_csv_targets as import_csv_targets
from pavix._formats.csv.importing import stream_csv as stream_csv
from pavix._formats.docx.importing import import_docx as import_docx
from pavix._formats.docx.importing import import_docx_async as import_docx_async
from pavix._formats.docx.importing import stream_docx as stream_docx
from pavix._formats.html.importing import import_html as import_html
from pavix._formats.html.importing import import_html_async as import_html_async
from pavix._formats.html.importing import stream_html as stream_html
from pavix._formats.idml.importing import import_idml as import_idml
from pavix._formats.idml.importing import import_idml_async as import_idml_async
from pavix._formats.idml.importing import stream_idml as stream_idml
from pavix._formats.json_i18n.importing import import_json_i18n as import_json_i18n
from pavix._formats.json_i18n.importing import import_json_i18n_async as import_json_i18n_async
from pavix._formats.json_i18n.importing import stream_json_i18n as stream_json_i18n
from pavix._formats.pavix.importing import import_pavix as import_pavix
from pavix._formats.pavix.importing import import_pavix_async as import_pavix_async
from pavix._formats.pavix.importing import import_pavix_json as import_pavix_json
from pavix._formats.pavix.importing import import_pavix_json_async as import_pavix_json_async
from pavix._formats.pavix.importing import stream_pavix as stream_pavix
from pavix._formats.pavix.importing import stream_pavix_json as stream_pavix_json
from pavix._formats.po.importing import import_po as import_po
from pavix._formats.po.importing import import_po_async as import_po_async
from pavix._formats.po.importing import import_po_targets as import_po_targets
from pavix._formats.po.importing import stream_po as stream_po
from pavix._formats.pptx.importing import import_pptx as import_pptx
from pavix._formats.pptx.importing import import_pptx_async as import_pptx_async
from pavix._formats.pptx.importing import stream_pptx as stream_pptx
from pavix._formats.tmx.importing import import_tmx as import_tmx
from pavix._formats.tmx.importing import import_tmx_async as import_tmx_async
from pavix._formats.tmx.importing import import_tmx_batches_async as import_tmx_batches_async
from pavix._formats.tmx.importing import import_tmx_parallel as import_tmx_parallel
from pavix._formats.tmx.importing import process_tmx_async as process_tmx_async
from pavix._formats.tmx.importing import stream_tmx as stream_tmx
from pavix._formats.tmx.importing import stream_tmx_parallel as stream_tmx_parallel
from pavix._formats.xliff.importing import import_xliff as import_xliff
from pavix._formats.xliff.importing import import_xliff_async as import_xliff_async
from pavix._formats.xliff.importing import stream_xliff as stream_xliff
from pavix._formats.xlsx.importing import import_xlsx as import_xlsx
from pavix._formats.xlsx.importing import import_xlsx_async as import_xlsx_async
from pavix._formats.xlsx.importing import import_xlsx_targets as import_xlsx_targets
from pavix._formats.xlsx.importing import stream_xlsx as stream_xlsx
from pavix._reading.projection import TmxBatch as TmxBatch
from pavix.importers._conversions import convert_csv_to_xliff as convert_csv_to_xliff
from pavix.importers._conversions import convert_tmx_to_csv as convert_tmx_to_csv
from pavix.importers._conversions import convert_tmx_to_tmx as convert_tmx_to_tmx
from pavix.importers._conversions import convert_tmx_to_xliff as convert_tmx_to_xliff
from pavix.importers._conversions import convert_xlsx_to_xliff as convert_xlsx_to_xliff
from pavix.importers._dispatch import import_file as import_file
from pavix.importers._dispatch import import_file_async as import_file_async
from pavix.importers._dispatch import stream_file as stream_file

__all__ = [
    "TmxBatch",
    "convert_csv_to_xliff",
    "convert_tmx_to_csv",
    "convert_tmx_to_tmx",
    "convert_tmx_to_xliff",
    "convert_xlsx_to_xliff",
    "import_csv",
    "import_csv_async",
    "import_csv_targets",
    "import_docx",
    "import_docx_async",
    "import_file",
    "import_file_async",
    "import_html",
    "import_html_async",
    "import_idml",
    "import_idml_async",
    "import_json_i18n",
    "import_json_i18n_async",
    "import_pavix",
    "import_pavix_async",
    "import_pavix_json",
    "import_pavix_json_async",
    "import_po",
    "import_po_async",
    "import_po_targets",
    "import_pptx",
    "import_pptx_async",
    "import_tmx",
    "import_tmx_async",
    "import_tmx_batches_async",
    "import_tmx_parallel",
    "import_xliff",
    "import_xliff_async",
    "import_xlsx",
    "import_xlsx_async",
    "import_xlsx_targets",
    "process_tmx_async",
    "stream_csv",
    "stream_docx",
    "stream_file",
    "stream_html",
    "stream_idml",
    "stream_json_i18n",
    "stream_pavix",
    "stream_pavix_json",
    "stream_po",
    "stream_pptx",
    "stream_tmx",
    "stream_tmx_parallel",
    "stream_xliff",
    "stream_xlsx",
    "target_unit_as_target",
]

def __getattr__(name: str) -> Any: ...
