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
- ``_conversions``: TMX and sheet conversions from file to file.
- ``_dispatch``: the format-agnostic entry points.

The package publishes what each of these modules lists in its ``__all__``, and the import
glue of every format (``pavix._formats.<format>.importing``, several target languages
joined or split included), the XML root check and the helpers of several target languages
(``pavix._formats._shared``), private helpers included, each name imported from
its module on first use, so that an import of one format loads that format's module only.
"""

from pavix._lazy_face import lazy_face

# Written here: what the reading rows do not place, the private helpers every format's import
# shares (the machinery below the formats, in pavix._reading, published here as well) and
# each format's own, the TMX batches, the targets' shared helpers and the conversions.
_SERVED = {
    "TmxBatch": "pavix._reading.options:TmxBatch",
    "_CountingItems": "pavix._reading.assembly:_CountingItems",
    "_build_csv_structure": "pavix._reading.assembly:_build_csv_structure",
    "_build_csv_structure_for_target": (
        "pavix._formats._shared.targets:_build_csv_structure_for_target"
    ),
    "_build_html_structure": "pavix._reading.assembly:_build_html_structure",
    "_build_idml_structure": "pavix._reading.assembly:_build_idml_structure",
    "_build_json_i18n_structure": "pavix._reading.assembly:_build_json_i18n_structure",
    "_build_pavix_structure": "pavix._reading.assembly:_build_pavix_structure",
    "_build_tmx_structure": "pavix._formats.tmx.importing:_build_tmx_structure",
    "_build_xliff_structure": "pavix._formats.xliff.importing:_build_xliff_structure",
    "_build_xlsx_structure": "pavix._reading.assembly:_build_xlsx_structure",
    "_build_xlsx_structure_for_target": (
        "pavix._formats._shared.targets:_build_xlsx_structure_for_target"
    ),
    "_can_merge_xliff_targets": "pavix._reading.assembly:_can_merge_xliff_targets",
    "_close_iterator": "pavix._reading.assembly:_close_iterator",
    "_collapse_single_target": "pavix._formats.xliff.importing:_collapse_single_target",
    "_collect_items": "pavix._reading.assembly:_collect_items",
    "_collect_target_rows": "pavix._formats._shared.targets:_collect_target_rows",
    "_convert_tmx": "pavix.importers._conversions:_convert_tmx",
    "_iter_batches": "pavix._reading.assembly:_iter_batches",
    "_merge_data": "pavix._reading.assembly:_merge_data",
    "_merge_xliff_identities": "pavix._formats.xliff.importing:_merge_xliff_identities",
    "_native_syntax_for_extensions": "pavix._reading.assembly:_native_syntax_for_extensions",
    "_peek_xml_root": "pavix._formats._shared.xml_root:_peek_xml_root",
    "_prepend_item": "pavix._reading.assembly:_prepend_item",
    "_prime_items": "pavix._reading.assembly:_prime_items",
    "_project_data_dict": "pavix._reading.assembly:_project_data_dict",
    "_project_materialized": "pavix._reading.assembly:_project_materialized",
    "_project_pavix_batches": "pavix._formats.pavix.importing:_project_pavix_batches",
    "_resolved_target_locale": "pavix._formats.tmx.importing:_resolved_target_locale",
    "_streaming_structure": "pavix._reading.assembly:_streaming_structure",
    "_validate_xml_root": "pavix._formats._shared.xml_root:_validate_xml_root",
    "_xliff_merge_identity": "pavix._reading.assembly:_xliff_merge_identity",
    "_xliff_native_syntax": "pavix._reading.assembly:_xliff_native_syntax",
    "convert_csv_to_xliff": "pavix.importers._conversions:convert_csv_to_xliff",
    "convert_tmx_to_csv": "pavix.importers._conversions:convert_tmx_to_csv",
    "convert_tmx_to_tmx": "pavix.importers._conversions:convert_tmx_to_tmx",
    "convert_tmx_to_xliff": "pavix.importers._conversions:convert_tmx_to_xliff",
    "convert_xlsx_to_xliff": "pavix.importers._conversions:convert_xlsx_to_xliff",
    "import_tmx_batches_async": "pavix._formats.tmx.importing:import_tmx_batches_async",
    "process_tmx_async": "pavix._formats.tmx.importing:process_tmx_async",
    "target_unit_as_target": "pavix._formats._shared.targets:target_unit_as_target",
}

# Each form of every reading row and each target operation, from its format's package.
# Made from the rows by scripts/generate_operations.py; edit the rows or this call:
# made.reading_homes()
_READING = {
    "import_csv": "pavix._formats.csv.importing:import_csv",
    "import_csv_async": "pavix._formats.csv.importing:import_csv_async",
    "import_csv_targets": "pavix._formats.csv.importing:import_csv_targets",
    "import_docx": "pavix._formats.docx.importing:import_docx",
    "import_docx_async": "pavix._formats.docx.importing:import_docx_async",
    "import_file": "pavix.importers._dispatch:import_file",
    "import_file_async": "pavix.importers._dispatch:import_file_async",
    "import_html": "pavix._formats.html.importing:import_html",
    "import_html_async": "pavix._formats.html.importing:import_html_async",
    "import_idml": "pavix._formats.idml.importing:import_idml",
    "import_idml_async": "pavix._formats.idml.importing:import_idml_async",
    "import_json_i18n": "pavix._formats.json_i18n.importing:import_json_i18n",
    "import_json_i18n_async": "pavix._formats.json_i18n.importing:import_json_i18n_async",
    "import_pavix": "pavix._formats.pavix.importing:import_pavix",
    "import_pavix_async": "pavix._formats.pavix.importing:import_pavix_async",
    "import_pavix_json": "pavix._formats.pavix.importing:import_pavix_json",
    "import_pavix_json_async": "pavix._formats.pavix.importing:import_pavix_json_async",
    "import_po": "pavix._formats.po.importing:import_po",
    "import_po_async": "pavix._formats.po.importing:import_po_async",
    "import_po_targets": "pavix._formats.po.importing:import_po_targets",
    "import_pptx": "pavix._formats.pptx.importing:import_pptx",
    "import_pptx_async": "pavix._formats.pptx.importing:import_pptx_async",
    "import_tmx": "pavix._formats.tmx.importing:import_tmx",
    "import_tmx_async": "pavix._formats.tmx.importing:import_tmx_async",
    "import_tmx_parallel": "pavix._formats.tmx.importing:import_tmx_parallel",
    "import_xliff": "pavix._formats.xliff.importing:import_xliff",
    "import_xliff_async": "pavix._formats.xliff.importing:import_xliff_async",
    "import_xlsx": "pavix._formats.xlsx.importing:import_xlsx",
    "import_xlsx_async": "pavix._formats.xlsx.importing:import_xlsx_async",
    "import_xlsx_targets": "pavix._formats.xlsx.importing:import_xlsx_targets",
    "stream_csv": "pavix._formats.csv.importing:stream_csv",
    "stream_docx": "pavix._formats.docx.importing:stream_docx",
    "stream_file": "pavix.importers._dispatch:stream_file",
    "stream_html": "pavix._formats.html.importing:stream_html",
    "stream_idml": "pavix._formats.idml.importing:stream_idml",
    "stream_json_i18n": "pavix._formats.json_i18n.importing:stream_json_i18n",
    "stream_pavix": "pavix._formats.pavix.importing:stream_pavix",
    "stream_pavix_json": "pavix._formats.pavix.importing:stream_pavix_json",
    "stream_po": "pavix._formats.po.importing:stream_po",
    "stream_pptx": "pavix._formats.pptx.importing:stream_pptx",
    "stream_tmx": "pavix._formats.tmx.importing:stream_tmx",
    "stream_tmx_parallel": "pavix._formats.tmx.importing:stream_tmx_parallel",
    "stream_xliff": "pavix._formats.xliff.importing:stream_xliff",
    "stream_xlsx": "pavix._formats.xlsx.importing:stream_xlsx",
}

# End of the functions made from the rows.

# Lazy, unlike the exporters' assignments: importing the package must load no reader (a
# detected read loads its format's alone), and a name here is the function itself, as its
# format's package defines it.
__getattr__, __dir__ = lazy_face(globals(), {**_READING, **_SERVED})
__all__ = sorted(name for name in __getattr__.lazy_names if not name.startswith("_"))
