"""The public operations of the package, one row each.

A row names the operation, the parameters that set it apart, the options it takes (each a
group of keyword-only parameters declared once below, the fields of the options record the
engine receives) and the one entry it calls. The public modules make their functions from
these rows (``pavix._api.define_functions``): the blocking and the asynchronous form of an
operation, and the aliases that re-export them, come from the same row, so a parameter is
written once.

A parameter is (name, annotation, default), the annotation and the default written as
source text read in the public module that defines the function; a default of None marks a
required parameter. The module imports nothing, so every public module may use it.
"""

# ---- options groups ----------------------------------------------------------------------

# The fields of the tabular export options (``pavix.tabular.TabularExportOptions``) as the
# CSV and XLSX writers take them.
SHEET_EXPORT = (
    ("header_style", "str", '"generic"'),
    ("write_header", "bool", "True"),
    ("source_column_name", "str", '""'),
    ("target_column_name", "str", '""'),
    ("include_id", "bool", "True"),
    ("include_status", "bool", "True"),
    ("include_comment", "bool", "True"),
    ("include_target", "bool", "True"),
    ("column_order", "tuple", "()"),
)
# The projection switch of every writer: placeholders back to their text.
RESOLVE = (("resolve_placeholders", "bool", "True"),)
# The locale and the Office export options of the DOCX and PPTX writers.
OFFICE_EXPORT = (
    ("target_locale", "str | None", "None"),
    ("options", "Any", "None"),
)

# ---- writers -------------------------------------------------------------------------------

# What every writer takes first.
WRITTEN = (("document", "Structure", None), ("filepath", "_Path", None))


def _writer(name, exporter, extra, options, doc, *, office=False):
    return {
        "name": name,
        "exporter": exporter,
        "parameters": (*WRITTEN, *extra),
        "options": options,
        "office": office,
        "doc": doc,
    }


# One row per output format: the public name, the exporter of ``pavix.exporters`` it calls
# (its asynchronous form is the same name with "_async"), the parameters after the document
# and the path, the options, and what the blocking form says it does. The DOCX and PPTX
# writers return the exporter's result; the others return None.
WRITERS = (
    _writer(
        "csv", "export_csv", (), (*SHEET_EXPORT, *RESOLVE), "Writes the document as a CSV sheet."
    ),
    _writer(
        "xlsx",
        "export_xlsx",
        (),
        (*SHEET_EXPORT, *RESOLVE),
        "Writes the document as an XLSX workbook.",
    ),
    _writer("tmx", "export_tmx", (), RESOLVE, "Writes the document as TMX 1.4."),
    _writer(
        "xliff",
        "export_xliff",
        (),
        (("group_by_resource", "bool", "False"), *RESOLVE),
        "Writes the document as XLIFF 1.2.",
    ),
    _writer(
        "html",
        "export_html",
        (("source_html", "_Path | None", "None"),),
        RESOLVE,
        "Writes the translations as an HTML page.",
    ),
    _writer("po", "export_po", (), RESOLVE, "Writes the document as a PO catalogue."),
    _writer(
        "json",
        "export_json_i18n",
        (("nested", "bool", "True"),),
        RESOLVE,
        "Writes the document as JSON i18n (a second name of ``json_i18n``).",
    ),
    _writer(
        "json_i18n",
        "export_json_i18n",
        (("nested", "bool", "True"),),
        RESOLVE,
        "Writes the document as JSON i18n.",
    ),
    _writer("pavix", "export_pavix", (), RESOLVE, "Writes the document as interchange text."),
    _writer(
        "idml",
        "export_idml",
        (("source_idml", "_Path", None),),
        RESOLVE,
        "Writes the translations into copies of an IDML package.",
    ),
    _writer(
        "docx",
        "export_docx",
        (("source_docx", "Any", "None"),),
        (*OFFICE_EXPORT, *RESOLVE),
        "Writes the translations into a DOCX package; returns the export result.",
        office=True,
    ),
    _writer(
        "pptx",
        "export_pptx",
        (("source_pptx", "Any", "None"),),
        (*OFFICE_EXPORT, *RESOLVE),
        "Writes the translations into a PPTX package; returns the export result.",
        office=True,
    ),
)
WRITER_NAMES = tuple(sorted(row["name"] for row in WRITERS))
