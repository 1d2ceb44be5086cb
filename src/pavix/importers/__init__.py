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

from pavix._reporting.table import missing_attribute

# The published names of each module. The machinery every format's import shares (the options
# and the assembly of documents) lives below the formats, in pavix._reading, and is published
# here as well.
_OPTIONS = ("TmxBatch",)
_ASSEMBLY = (
    "_CountingItems",
    "_build_csv_structure",
    "_build_html_structure",
    "_build_idml_structure",
    "_build_json_i18n_structure",
    "_build_pavix_structure",
    "_build_xlsx_structure",
    "_can_merge_xliff_targets",
    "_close_iterator",
    "_collect_items",
    "_iter_batches",
    "_merge_data",
    "_native_syntax_for_extensions",
    "_prepend_item",
    "_prime_items",
    "_project_data_dict",
    "_project_materialized",
    "_streaming_structure",
    "_xliff_merge_identity",
    "_xliff_native_syntax",
)
_XML_ROOT = ("_peek_xml_root", "_validate_xml_root")
_PO = ("import_po", "import_po_async", "import_po_targets", "stream_po")
_TMX = (
    "_build_tmx_structure",
    "_resolved_target_locale",
    "import_tmx",
    "import_tmx_async",
    "import_tmx_batches_async",
    "import_tmx_parallel",
    "process_tmx_async",
    "stream_tmx",
    "stream_tmx_parallel",
)
_XLIFF = (
    "_build_xliff_structure",
    "_collapse_single_target",
    "_merge_xliff_identities",
    "import_xliff",
    "import_xliff_async",
    "stream_xliff",
)
_PAVIX = (
    "_project_pavix_batches",
    "import_pavix",
    "import_pavix_async",
    "import_pavix_json",
    "import_pavix_json_async",
    "stream_pavix",
    "stream_pavix_json",
)
_CSV = ("import_csv", "import_csv_async", "import_csv_targets", "stream_csv")
_DOCX = ("import_docx", "import_docx_async", "stream_docx")
_HTML = ("import_html", "import_html_async", "stream_html")
_IDML = ("import_idml", "import_idml_async", "stream_idml")
_JSON_I18N = ("import_json_i18n", "import_json_i18n_async", "stream_json_i18n")
_PPTX = ("import_pptx", "import_pptx_async", "stream_pptx")
_XLSX = ("import_xlsx", "import_xlsx_async", "import_xlsx_targets", "stream_xlsx")
_TARGETS = (
    "_build_csv_structure_for_target",
    "_build_xlsx_structure_for_target",
    "_collect_target_rows",
    "target_unit_as_target",
)
_CONVERSIONS = (
    "_convert_tmx",
    "convert_csv_to_xliff",
    "convert_tmx_to_csv",
    "convert_tmx_to_tmx",
    "convert_tmx_to_xliff",
    "convert_xlsx_to_xliff",
)
_DISPATCH = ("import_file", "import_file_async", "stream_file")
_SERVED = (
    *_OPTIONS,
    *_ASSEMBLY,
    *_XML_ROOT,
    *_PO,
    *_TMX,
    *_XLIFF,
    *_PAVIX,
    *_CSV,
    *_DOCX,
    *_HTML,
    *_IDML,
    *_JSON_I18N,
    *_PPTX,
    *_XLSX,
    *_TARGETS,
    *_CONVERSIONS,
    *_DISPATCH,
)


def __getattr__(name):
    # The names stay lazy, unlike the exporters' assignments: importing the package must load
    # no reader (a detected read loads its format's alone), and a name here is the function
    # itself, as its format's package defines it. Each branch imports the one module that
    # defines the names it lists, at the first access.
    if name in _OPTIONS:
        from pavix._reading import options as home
    elif name in _ASSEMBLY:
        from pavix._reading import assembly as home
    elif name in _XML_ROOT:
        from pavix._formats._shared import xml_root as home
    elif name in _PO:
        from pavix._formats.po import importing as home
    elif name in _TMX:
        from pavix._formats.tmx import importing as home
    elif name in _XLIFF:
        from pavix._formats.xliff import importing as home
    elif name in _PAVIX:
        from pavix._formats.pavix import importing as home
    elif name in _CSV:
        from pavix._formats.csv import importing as home
    elif name in _DOCX:
        from pavix._formats.docx import importing as home
    elif name in _HTML:
        from pavix._formats.html import importing as home
    elif name in _IDML:
        from pavix._formats.idml import importing as home
    elif name in _JSON_I18N:
        from pavix._formats.json_i18n import importing as home
    elif name in _PPTX:
        from pavix._formats.pptx import importing as home
    elif name in _XLSX:
        from pavix._formats.xlsx import importing as home
    elif name in _TARGETS:
        from pavix._formats._shared import targets as home
    elif name in _CONVERSIONS:
        from pavix.importers import _conversions as home
    elif name in _DISPATCH:
        from pavix.importers import _dispatch as home
    else:
        raise missing_attribute(__name__, name)
    value = globals()[name] = getattr(home, name)  # kept, so the lookup happens once
    return value


__getattr__.lazy_names = frozenset(_SERVED)
__all__ = sorted(name for name in _SERVED if not name.startswith("_"))


def __dir__():
    return sorted(set(globals()) | set(_SERVED))
