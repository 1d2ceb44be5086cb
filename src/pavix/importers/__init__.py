"""The import pipeline: every input format into a document, a stream or an async iterator.

For each format ``x`` there are ``import_x`` (a whole ``BaseStructure``; a console progress
bar while long imports run, on by default), ``stream_x`` (a ``StreamingStructure`` whose
units are read as they are iterated) and ``import_x_async`` (an asynchronous iterator of
(unit id, ``Data``) pairs read on a worker thread). All end with the same projection
keywords. ``import_file``, ``stream_file`` and ``import_file_async`` detect the format first.

The modules of the package:

- ``_options``: module-wide defaults, the projection keywords and the progress bar.
- ``_assembly``: collecting units into documents, merging repeated ids and XLIFF copies,
  streams read one unit ahead, batching, counting and re-projection.
- ``_targets``: several target languages joined or split.
- ``_conversions``: TMX and sheet conversions from file to file.
- ``_dispatch``: the format-agnostic entry points.

The package publishes what each of these modules lists in its ``__all__``, and the import
glue of every format (``pavix._formats.<format>.importing``) and the XML root check
(``pavix._formats._shared.xml_root``), private helpers included, each name imported from
its module on first use (``_NAMES``), so that an import of one format loads that format's
module only.
"""

from pavix import _api

# Each published name and the module that defines it. The machinery every format's import
# shares (the options and the assembly of documents) lives below the formats, in
# pavix._reading, and is published here as well.
_NAMES = {
    "TmxBatch": "pavix._reading.options",
    "_CountingItems": "pavix._reading.assembly",
    "_build_csv_structure": "pavix._reading.assembly",
    "_build_html_structure": "pavix._reading.assembly",
    "_build_idml_structure": "pavix._reading.assembly",
    "_build_json_i18n_structure": "pavix._reading.assembly",
    "_build_pavix_structure": "pavix._reading.assembly",
    "_build_xlsx_structure": "pavix._reading.assembly",
    "_can_merge_xliff_targets": "pavix._reading.assembly",
    "_close_iterator": "pavix._reading.assembly",
    "_collect_items": "pavix._reading.assembly",
    "_iter_batches": "pavix._reading.assembly",
    "_merge_data": "pavix._reading.assembly",
    "_native_syntax_for_extensions": "pavix._reading.assembly",
    "_prepend_item": "pavix._reading.assembly",
    "_prime_items": "pavix._reading.assembly",
    "_project_data_dict": "pavix._reading.assembly",
    "_project_materialized": "pavix._reading.assembly",
    "_streaming_structure": "pavix._reading.assembly",
    "_xliff_merge_identity": "pavix._reading.assembly",
    "_xliff_native_syntax": "pavix._reading.assembly",
    "_peek_xml_root": "pavix._formats._shared.xml_root",
    "_validate_xml_root": "pavix._formats._shared.xml_root",
    "import_po": "pavix._formats.po.importing",
    "import_po_async": "pavix._formats.po.importing",
    "stream_po": "pavix._formats.po.importing",
    "_build_tmx_structure": "pavix._formats.tmx.importing",
    "_resolved_target_locale": "pavix._formats.tmx.importing",
    "import_tmx": "pavix._formats.tmx.importing",
    "import_tmx_async": "pavix._formats.tmx.importing",
    "import_tmx_batches_async": "pavix._formats.tmx.importing",
    "import_tmx_parallel": "pavix._formats.tmx.importing",
    "process_tmx_async": "pavix._formats.tmx.importing",
    "stream_tmx": "pavix._formats.tmx.importing",
    "stream_tmx_parallel": "pavix._formats.tmx.importing",
    "_build_xliff_structure": "pavix._formats.xliff.importing",
    "_collapse_single_target": "pavix._formats.xliff.importing",
    "_merge_xliff_identities": "pavix._formats.xliff.importing",
    "import_xliff": "pavix._formats.xliff.importing",
    "import_xliff_async": "pavix._formats.xliff.importing",
    "stream_xliff": "pavix._formats.xliff.importing",
    "_project_pavix_batches": "pavix._formats.pavix.importing",
    "import_pavix": "pavix._formats.pavix.importing",
    "import_pavix_async": "pavix._formats.pavix.importing",
    "import_pavix_json": "pavix._formats.pavix.importing",
    "import_pavix_json_async": "pavix._formats.pavix.importing",
    "stream_pavix": "pavix._formats.pavix.importing",
    "stream_pavix_json": "pavix._formats.pavix.importing",
    "import_csv": "pavix._formats.csv.importing",
    "import_csv_async": "pavix._formats.csv.importing",
    "import_docx": "pavix._formats.docx.importing",
    "import_docx_async": "pavix._formats.docx.importing",
    "import_html": "pavix._formats.html.importing",
    "import_html_async": "pavix._formats.html.importing",
    "import_idml": "pavix._formats.idml.importing",
    "import_idml_async": "pavix._formats.idml.importing",
    "import_json_i18n": "pavix._formats.json_i18n.importing",
    "import_json_i18n_async": "pavix._formats.json_i18n.importing",
    "import_pptx": "pavix._formats.pptx.importing",
    "import_pptx_async": "pavix._formats.pptx.importing",
    "import_xlsx": "pavix._formats.xlsx.importing",
    "import_xlsx_async": "pavix._formats.xlsx.importing",
    "stream_csv": "pavix._formats.csv.importing",
    "stream_docx": "pavix._formats.docx.importing",
    "stream_html": "pavix._formats.html.importing",
    "stream_idml": "pavix._formats.idml.importing",
    "stream_json_i18n": "pavix._formats.json_i18n.importing",
    "stream_pptx": "pavix._formats.pptx.importing",
    "stream_xlsx": "pavix._formats.xlsx.importing",
    "_build_csv_structure_for_target": "pavix.importers._targets",
    "_build_xlsx_structure_for_target": "pavix.importers._targets",
    "_collect_target_rows": "pavix.importers._targets",
    "import_csv_targets": "pavix.importers._targets",
    "import_po_targets": "pavix.importers._targets",
    "import_xlsx_targets": "pavix.importers._targets",
    "target_unit_as_target": "pavix.importers._targets",
    "_convert_tmx": "pavix.importers._conversions",
    "convert_csv_to_xliff": "pavix.importers._conversions",
    "convert_tmx_to_csv": "pavix.importers._conversions",
    "convert_tmx_to_tmx": "pavix.importers._conversions",
    "convert_tmx_to_xliff": "pavix.importers._conversions",
    "convert_xlsx_to_xliff": "pavix.importers._conversions",
    "import_file": "pavix.importers._dispatch",
    "import_file_async": "pavix.importers._dispatch",
    "stream_file": "pavix.importers._dispatch",
}

__getattr__ = _api.lazy_attributes(
    __name__, {name: f"{module}:{name}" for name, module in _NAMES.items()}
)
__all__ = sorted(name for name in _NAMES if not name.startswith("_"))


def __dir__():
    return sorted(set(globals()) | set(_NAMES))
