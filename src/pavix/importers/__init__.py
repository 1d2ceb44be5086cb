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
- ``_xml_root``, ``_po``, ``_tmx``, ``_xliff``, ``_documents``: earlier paths that re-export
  the XML root check (``pavix._formats._shared.xml_root``) and the import glue of PO, TMX,
  XLIFF and of interchange files and JSON document dumps (``pavix._formats.<format>.importing``).
- ``_readers``: CSV, XLSX, HTML, IDML, JSON i18n and the office formats.
- ``_targets``: several target languages joined or split.
- ``_conversions``: TMX and sheet conversions from file to file.
- ``_dispatch``: the format-agnostic entry points.

The package publishes what each module lists in its ``__all__``, private helpers included,
each name imported from its module on first use (``_NAMES``), so that an import of one
format loads that format's module only.
"""

from pavix import _api

# Each published name and the module of this package that defines it.
_NAMES = {
    "TmxBatch": "_options",
    "_CountingItems": "_assembly",
    "_build_csv_structure": "_assembly",
    "_build_html_structure": "_assembly",
    "_build_idml_structure": "_assembly",
    "_build_json_i18n_structure": "_assembly",
    "_build_pavix_structure": "_assembly",
    "_build_xlsx_structure": "_assembly",
    "_can_merge_xliff_targets": "_assembly",
    "_close_iterator": "_assembly",
    "_collect_items": "_assembly",
    "_iter_batches": "_assembly",
    "_merge_data": "_assembly",
    "_native_syntax_for_extensions": "_assembly",
    "_prepend_item": "_assembly",
    "_prime_items": "_assembly",
    "_project_data_dict": "_assembly",
    "_project_materialized": "_assembly",
    "_streaming_structure": "_assembly",
    "_xliff_merge_identity": "_assembly",
    "_xliff_native_syntax": "_assembly",
    "_peek_xml_root": "_xml_root",
    "_validate_xml_root": "_xml_root",
    "import_po": "_po",
    "import_po_async": "_po",
    "stream_po": "_po",
    "_build_tmx_structure": "_tmx",
    "_resolved_target_locale": "_tmx",
    "import_tmx": "_tmx",
    "import_tmx_async": "_tmx",
    "import_tmx_batches_async": "_tmx",
    "import_tmx_parallel": "_tmx",
    "process_tmx_async": "_tmx",
    "stream_tmx": "_tmx",
    "stream_tmx_parallel": "_tmx",
    "_build_xliff_structure": "_xliff",
    "_collapse_single_target": "_xliff",
    "_merge_xliff_identities": "_xliff",
    "import_xliff": "_xliff",
    "import_xliff_async": "_xliff",
    "stream_xliff": "_xliff",
    "_project_pavix_batches": "_documents",
    "import_pavix": "_documents",
    "import_pavix_async": "_documents",
    "import_pavix_json": "_documents",
    "import_pavix_json_async": "_documents",
    "stream_pavix": "_documents",
    "stream_pavix_json": "_documents",
    "import_csv": "_readers",
    "import_csv_async": "_readers",
    "import_docx": "_readers",
    "import_docx_async": "_readers",
    "import_html": "_readers",
    "import_html_async": "_readers",
    "import_idml": "_readers",
    "import_idml_async": "_readers",
    "import_json_i18n": "_readers",
    "import_json_i18n_async": "_readers",
    "import_pptx": "_readers",
    "import_pptx_async": "_readers",
    "import_xlsx": "_readers",
    "import_xlsx_async": "_readers",
    "stream_csv": "_readers",
    "stream_docx": "_readers",
    "stream_html": "_readers",
    "stream_idml": "_readers",
    "stream_json_i18n": "_readers",
    "stream_pptx": "_readers",
    "stream_xlsx": "_readers",
    "_build_csv_structure_for_target": "_targets",
    "_build_xlsx_structure_for_target": "_targets",
    "_collect_target_rows": "_targets",
    "import_csv_targets": "_targets",
    "import_po_targets": "_targets",
    "import_xlsx_targets": "_targets",
    "target_unit_as_target": "_targets",
    "_convert_tmx": "_conversions",
    "convert_csv_to_xliff": "_conversions",
    "convert_tmx_to_csv": "_conversions",
    "convert_tmx_to_tmx": "_conversions",
    "convert_tmx_to_xliff": "_conversions",
    "convert_xlsx_to_xliff": "_conversions",
    "import_file": "_dispatch",
    "import_file_async": "_dispatch",
    "stream_file": "_dispatch",
}

__getattr__ = _api.lazy_attributes(
    __name__, {name: f"pavix.importers.{module}:{name}" for name, module in _NAMES.items()}
)
__all__ = sorted(name for name in _NAMES if not name.startswith("_"))


def __dir__():
    return sorted(set(globals()) | set(_NAMES))
