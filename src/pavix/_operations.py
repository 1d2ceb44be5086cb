"""The public operations of the package, one row each.

A row names the operation, the parameters that set it apart, the options it takes (each a
group of keyword-only parameters declared once below: the fields of the options record the
engine receives) and the one entry it calls. The public modules make their functions from
these rows (``pavix._api``): the blocking, the
asynchronous and the streaming form of an operation, and the aliases that re-export them,
come from the same row, so a parameter is written once.

A parameter is (name, annotation, default, check): the annotation is source text read in
the module that defines the function, the default a value (``REQUIRED`` for none, ``Named`` for a
value named in that module), the check what a public forwarder checks: the name of a check
of ``pavix._api``, or ``member_named``. The module imports nothing: every public module may
use it, and it joins no import circle.
"""

# A parameter without a default.
REQUIRED = object()


class Named(str):
    """A value given by its name in the module that makes the function ("TagSyntax.NATIVE"),
    so that this table imports nothing."""


def member_named(name):
    """The check of a member of the enumeration the module calls ``name``, or one of its
    values."""
    return ("member", name)


def member_or_text_named(name):
    """The check of a member of the text enumeration the module calls ``name``, or any
    text."""
    return ("member_or_text", name)


def param(name, annotation, default=REQUIRED, check="ANY"):
    return (name, annotation, default, check)


# ---- options groups ----------------------------------------------------------------------

# The projection options (``pavix._reading.projection.ProjectionOptions``): how a reader hands
# out its units' inline codes and placeholders.
PROJECTION = (
    param("include_tags", "bool", False, "BOOL"),
    param("tag_syntax", "TagSyntax", Named("TagSyntax.NATIVE"), member_named("TagSyntax")),
    param(
        "unsupported_tags",
        "UnsupportedTagPolicy",
        Named("UnsupportedTagPolicy.ERROR"),
        member_named("UnsupportedTagPolicy"),
    ),
    param("runtime_placeholders", "bool", True, "BOOL"),
    param("inline_placeholders", "bool", True, "BOOL"),
    param("placeholder_syntaxes", "PlaceholderSyntaxes", None),
)
PROJECTION_FIELDS = tuple(name for name, *_ in PROJECTION)


def tabular_import(*, sheet=False, target_column=True):
    """The header and column options of the tabular readers (the fields of
    ``pavix.tabular.TabularImportOptions``); ``sheet`` adds the XLSX sheet choice after
    ``comment_column``, ``target_column=False`` leaves out the one target column of the
    readers that take one column per locale."""
    fields = [
        param("header_mode", "str", "auto", "TEXT"),
        param("include_header_as_data", "bool", False, "BOOL"),
        param("source_column", "str", "auto", "TEXT"),
        param("target_column", "str", "auto", "TEXT"),
        param("target_columns", "Mapping[str, str] | None", None, "DICT_OR_NONE"),
        param("id_column", "str", "auto", "TEXT"),
        param("status_column", "str", "auto", "TEXT"),
        param("comment_column", "str", "auto", "TEXT"),
    ]
    if not target_column:
        fields = [field for field in fields if field[0] != "target_column"]
    if sheet:
        fields += [
            param("sheet_name", "str", "", "TEXT"),
            param("sheet_index", "int", 0, "INTEGER"),
        ]
    fields += [
        param("preserve_extra_columns", "bool", True, "BOOL"),
        param("strict_language_headers", "bool", True, "BOOL"),
    ]
    return tuple(fields)


# The fields of the tabular export options (``pavix.tabular.TabularExportOptions``) as the
# CSV and XLSX writers take them.
SHEET_EXPORT = (
    param("header_style", "str", "generic"),
    param("write_header", "bool", True),
    param("source_column_name", "str", ""),
    param("target_column_name", "str", ""),
    param("include_id", "bool", True),
    param("include_status", "bool", True),
    param("include_comment", "bool", True),
    param("include_target", "bool", True),
    param("column_order", "tuple", ()),
)
# The projection switch of every writer: placeholders back to their text.
RESOLVE = (param("resolve_placeholders", "bool", True),)
# The locale and the Office export options of the DOCX and PPTX writers.
OFFICE_EXPORT = (param("target_locale", "str | None", None), param("options", "Any", None))


# ---- readers -------------------------------------------------------------------------------

# The three forms of a reading operation: the eager import into a document, the stream (a
# document read as it is iterated) and the asynchronous import (units for an event loop).
FORMS = ("import", "stream", "async")
LOCALES = (
    param("source_locale", "str", "", "TEXT"),
    param("target_locale", "str | None", None, "TEXT_OR_NONE"),
)
# The Office import options of the DOCX and PPTX readers, keyword-only before the rest.
OFFICE_IMPORT = (param("options", "Any", None, "OFFICE_OPTIONS_OR_NONE"),)


def _reading(name, parameters, options=(), docs=None, *, office=False, leading=(), progress=True):
    return {
        "name": name,
        "parameters": parameters,
        "options": options,
        "office": office,
        "leading": OFFICE_IMPORT if office else leading,
        "progress": progress,
        "docs": dict(zip(FORMS, docs, strict=True)) if docs else None,
    }


def form_name(name, form):
    """The name of the ``form`` of the reading operation ``name`` in ``pavix.importers``."""
    return {"import": f"import_{name}", "stream": f"stream_{name}"}.get(
        form, f"import_{name}_async"
    )


def form_keywords(row, form):
    """The keyword-only parameters of the ``form`` of ``row``: its leading keywords (the
    Office options, the PO mode), the progress switch (on by default for an import that
    shows one, off for an Office stream, absent otherwise), the row's options and the
    projection options."""
    leading = row["leading"]
    progress = ()
    if form == "import" and row["progress"]:
        progress = (param("progress", "bool", True, "BOOL"),)
    elif form == "stream" and row["office"]:
        progress = (param("progress", "bool", False, "BOOL"),)
    return (*leading, *progress, *row["options"], *PROJECTION)


_FILE = param("filepath", "str", REQUIRED, "PATH")
_TMX = (
    _FILE,
    param("source_language", "str | None", None, "TEXT_OR_NONE"),
    param("target_language", "str | None", None, "TEXT_OR_NONE"),
    param("domain", "str | None", None, "TEXT_OR_NONE"),
    param("mode", "TmxParseMode", Named("TmxParseMode.FULL"), member_named("TmxParseMode")),
)
_PACKAGE = param("filepath", "Any")
_TARGET_FILES = (
    param("target_filepath", "str | None", None, "TEXT_OR_NONE"),
    param("target_filepaths", "Mapping[str, str] | None", None),
)

# One row per input format: the positional parameters, the options, and (for the formats
# whose functions of ``pavix.importers`` are made from these rows: those read through their
# reader class or the Office facade) what each form says it does.
READERS = (
    _reading(
        "file",
        (_FILE,),
        docs=(
            "The file as a document, read by the import of its detected format (with its bar).",
            "The file as a stream, read by the stream of its detected format.",
            "The asynchronous iterator of the detected format's asynchronous import; detection\n"
            "    runs now, reading when the caller iterates.",
        ),
        progress=False,
    ),
    _reading("pavix", (_FILE,)),
    _reading("pavix_json", (_FILE,)),
    _reading(
        "xliff",
        (_FILE,),
        docs=(
            'The XLIFF file as a document; with ``progress`` under a bar "Parsing XLIFF".',
            "The XLIFF file as a stream; units come as the reader makes them (no merge, no\n"
            "    collapse). Closing or exhausting ``items`` closes the reader.",
            "The XLIFF file's units for an event loop, read on the bridge's worker as iterated.",
        ),
    ),
    _reading("tmx", _TMX),
    _reading(
        "tmx_parallel",
        (*_TMX, param("options", "Any", None, "TMX_PARALLEL_OPTIONS_OR_NONE")),
    ),
    _reading(
        "po",
        (_FILE, *LOCALES),
        docs=(
            "The catalogue at ``filepath`` as a document.\n\n"
            "    It is read in one native call, with ``progress`` (the default) under a bar "
            '"Parsing PO"\n'
            "    advanced 2048 units at a time. ``mode`` says how msgid and msgstr become source "
            "and target.\n"
            "    ",
            "The catalogue as a stream: the reader is opened now, units are read as iterated.\n\n"
            "    Closing or exhausting ``items`` closes the reader; an unchanged stream exported "
            "as TMX\n"
            "    or XLIFF is converted natively from ``filepath``.\n"
            "    ",
            "The catalogue's units for an event loop; the file is opened and read on the bridge's\n"
            "    worker once the caller iterates (a bad mode fails now).",
        ),
        leading=(
            param(
                "mode",
                "PoImportMode | str",
                Named("PoImportMode.AUTO"),
                member_or_text_named("PoImportMode"),
            ),
        ),
    ),
    _reading(
        "csv",
        (_FILE, *LOCALES),
        tabular_import(),
        (
            'The CSV sheet as a document; with ``progress`` under a bar "Parsing CSV".',
            "The CSV sheet as a stream; its header and first row are read now.",
            "The CSV sheet's units for an event loop, read on the bridge's worker as iterated.",
        ),
    ),
    _reading(
        "xlsx",
        (_FILE, *LOCALES),
        tabular_import(sheet=True),
        (
            'The XLSX worksheet as a document; with ``progress`` under a bar "Parsing XLSX".',
            "The XLSX worksheet as a stream; its header and first row are read now.",
            "The XLSX worksheet's units for an event loop, read on the bridge's worker.",
        ),
    ),
    _reading(
        "html",
        (_FILE, *LOCALES),
        (),
        (
            'The HTML page as a document; with ``progress`` under a bar "Parsing HTML".',
            "The HTML page as a stream; its first block is read now.",
            "The HTML page's units for an event loop, read on the bridge's worker as iterated.",
        ),
    ),
    _reading(
        "idml",
        (_FILE, *LOCALES),
        (),
        (
            'The IDML package as a document; with ``progress`` under a bar "Parsing IDML".',
            "The IDML package as a stream; its first story text is read now.",
            "The IDML package's units for an event loop, read on the bridge's worker.",
        ),
    ),
    _reading(
        "json_i18n",
        (_FILE, *LOCALES, *_TARGET_FILES),
        (),
        (
            'The JSON i18n file (and its target files) as a document; bar "Parsing JSON".',
            "The JSON i18n file as a stream; its first key is read now.",
            "The JSON i18n file's units for an event loop, read on the bridge's worker.",
        ),
    ),
    _reading(
        "docx",
        (_PACKAGE, *LOCALES),
        (),
        (
            "The DOCX package as a document, read by the office import.",
            "The DOCX package as a stream, read by the office import.",
            "The DOCX package's units for an event loop, read by the office import.",
        ),
        office=True,
    ),
    _reading(
        "pptx",
        (_PACKAGE, *LOCALES),
        (),
        (
            "The PPTX package as a document, read by the office import.",
            "The PPTX package as a stream, read by the office import.",
            "The PPTX package's units for an event loop, read by the office import.",
        ),
        office=True,
    ),
)


# ---- writers ----------------------------------------------------------------------------

# What every writer takes first.
WRITTEN = (param("document", "Structure"), param("filepath", "_Path"))


def exporting(doc, async_doc=None, *, check="_check", body="_export", **annotations):
    """Where a writer's exporter forms (``export_<format>`` and, with ``async_doc``, its
    asynchronous twin) come from: what each says it does, the name of the check its writer
    module runs at the call and of the body it runs (``body(**arguments, cancellation=...)``),
    and the annotation texts that replace the row's by parameter name."""
    return {
        "doc": doc,
        "async_doc": async_doc,
        "check": check,
        "body": body,
        "annotations": annotations,
    }


def _writer(name, exporter, extra, options, doc, *, office=False, exports=None, written=WRITTEN):
    return {
        "name": name,
        "exporter": exporter,
        "parameters": (*written, *extra),
        "options": options,
        "office": office,
        "doc": doc,
        "exports": exports,
    }


# The exporter forms of most writers name the path only as "Any".
_ANY_PATH = {"filepath": "Any"}
_OS_PATH = "str | os.PathLike[str]"

# One row per output format: the public name, the exporter of ``pavix.exporters`` it calls
# (its asynchronous form is the same name with "_async"), the parameters after the document
# and the path, the options, what the blocking form says it does, and (``exports``) how the
# exporter forms are made in the format's writer module (none where the row shares another
# row's exporter, or the Office facade writes it). The DOCX and PPTX writers return the
# exporter's result; the others return None.
WRITERS = (
    _writer(
        "csv",
        "export_csv",
        (),
        (*SHEET_EXPORT, *RESOLVE),
        "Writes the document as a CSV sheet.",
        exports=exporting(
            "Writes the document as one CSV sheet.",
            "``export_csv`` on a cancellable worker thread; the arguments are checked at the call.",
            **_ANY_PATH,
        ),
    ),
    _writer(
        "xlsx",
        "export_xlsx",
        (),
        (*SHEET_EXPORT, *RESOLVE),
        "Writes the document as an XLSX workbook.",
        exports=exporting(
            "Writes the document as an XLSX workbook.",
            "``export_xlsx`` on a cancellable worker thread; the arguments are checked at the "
            "call.",
            **_ANY_PATH,
        ),
    ),
    _writer(
        "tmx",
        "export_tmx",
        (),
        RESOLVE,
        "Writes the document as TMX 1.4.",
        exports=exporting(
            "Writes the document as TMX 1.4.",
            "``export_tmx`` on a cancellable worker thread.",
            **_ANY_PATH,
        ),
    ),
    _writer(
        "xliff",
        "export_xliff",
        (),
        (param("group_by_resource", "bool", False), *RESOLVE),
        "Writes the document as XLIFF 1.2.",
        exports=exporting(
            "Writes the document as XLIFF 1.2.",
            "``export_xliff`` on a cancellable worker thread.",
            **_ANY_PATH,
        ),
    ),
    _writer(
        "html",
        "export_html",
        (param("source_html", "_Path | None", None),),
        RESOLVE,
        "Writes the translations as an HTML page.",
        exports=exporting(
            "Writes the document as HTML: the source page translated, or a minimal page.",
            "``export_html`` on a cancellable worker thread.",
            filepath=_OS_PATH,
            source_html=f"{_OS_PATH} | None",
        ),
    ),
    _writer(
        "po",
        "export_po",
        (),
        RESOLVE,
        "Writes the document as a PO catalogue.",
        exports=exporting(
            "Writes the document as a gettext catalogue, or one catalogue per target locale in "
            "the\n    directory ``filepath`` when it has several and none is selected.",
            "``export_po`` on a cancellable worker thread; the arguments are checked at the call.",
            **_ANY_PATH,
        ),
    ),
    _writer(
        "json",
        "export_json_i18n",
        (param("nested", "bool", True),),
        RESOLVE,
        "Writes the document as JSON i18n (a second name of ``json_i18n``).",
    ),
    _writer(
        "json_i18n",
        "export_json_i18n",
        (param("nested", "bool", True),),
        RESOLVE,
        "Writes the document as JSON i18n.",
        exports=exporting(
            "Writes the document as JSON i18n: nested along the keys' dotted paths, or flat.",
            "``export_json_i18n`` on a cancellable worker thread; the arguments are checked at "
            "the\n    call.",
            **_ANY_PATH,
        ),
    ),
    _writer(
        "pavix",
        "export_pavix",
        (),
        RESOLVE,
        "Writes the document as interchange text.",
        exports=exporting(
            "Writes the document as an interchange text file, atomically.",
            "``export_pavix`` on a worker thread; cancelling the wait stops the worker, leaves "
            "the\n    old target and raises the cancellation once the worker has stopped. The "
            "arguments are\n    checked at the call.",
            **_ANY_PATH,
        ),
    ),
    _writer(
        "idml",
        "export_idml",
        (param("source_idml", "_Path"),),
        RESOLVE,
        "Writes the translations into copies of an IDML package.",
        exports=exporting(
            "Writes the translated copy of the package at ``source_idml`` (one per locale when "
            "the\n    document lists target locales without selecting one).",
            "``export_idml`` on a cancellable worker thread.",
            filepath=_OS_PATH,
            source_idml=_OS_PATH,
        ),
    ),
    _writer(
        "docx",
        "export_docx",
        (param("source_docx", "Any", None),),
        (*OFFICE_EXPORT, *RESOLVE),
        "Writes the translations into a DOCX package; returns the export result.",
        office=True,
    ),
    _writer(
        "pptx",
        "export_pptx",
        (param("source_pptx", "Any", None),),
        (*OFFICE_EXPORT, *RESOLVE),
        "Writes the translations into a PPTX package; returns the export result.",
        office=True,
    ),
)
WRITER_NAMES = tuple(sorted(row["name"] for row in WRITERS))

# The writers ``pavix.exporters.write`` and ``async_`` name beside those of ``WRITERS``.
NAMESPACE_WRITERS = (
    _writer(
        "xliff_targets",
        "export_xliff_targets",
        (),
        (param("group_by_resource", "bool", False), *RESOLVE),
        None,
        written=(param("documents", "dict[str, Structure]"), WRITTEN[1]),
        exports=exporting(
            "Writes one document per target locale into one XLIFF 1.2 file.",
            "``export_xliff_targets`` on a cancellable worker thread.",
            check="_check_targets",
            body="_export_targets",
            documents="dict[str, BaseStructure]",
            **_ANY_PATH,
        ),
    ),
)

# The writers of ``pavix.exporters.from_json``: a JSON document dump read lazily and written
# in another format. Their names there are the format's, and "xliff_async".
FROM_JSON = (
    _writer(
        "tmx",
        "export_tmx_from_json",
        (),
        RESOLVE,
        None,
        written=(param("source_json", "_Path"), param("target_tmx", "_Path")),
        exports=exporting(
            "Writes a JSON document dump as TMX, reading its units lazily.",
            check="_check_from_json",
            body="_export_from_json",
            source_json="Any",
            target_tmx="Any",
        ),
    ),
    _writer(
        "xliff",
        "export_xliff_from_json",
        (),
        RESOLVE,
        None,
        written=(param("source_json", "_Path"), param("target_xliff", "_Path")),
        exports=exporting(
            "Writes a JSON document dump as XLIFF 1.2, reading its units lazily.",
            "``export_xliff_from_json`` on a cancellable worker thread.",
            check="_check_from_json",
            body="_export_from_json",
            source_json="Any",
            target_xliff="Any",
        ),
    ),
)

# ---- regeneration --------------------------------------------------------------------------

# What every regeneration takes first: the document, its original file and the output.
REGENERATED = (
    param("document", "Structure"),
    param("original_filepath", "Any"),
    param("output_path", "Any"),
)
TARGET_LOCALE = (param("target_locale", "str | None", None),)
# The source locale of the tabular regenerations: the layout of the original sheet is found
# as the import finds it.
_SHEET_LAYOUT = (param("source_locale", "str", ""),)


def _tabular_record(group):
    """The tabular import options ``group`` handed to a body as one record, its ``options``."""
    return {"options": ("pavix.tabular.build_import_options", tuple(name for name, *_ in group))}


def _regenerator(
    name, options, *, body=None, exporter=None, records=None, annotations=None, office=False
):
    """A regeneration row: ``body`` is the dotted name of a format package's body, which takes
    the document, the original, the output, the row's options and a cancellation; ``records``
    maps a keyword of the body to the dotted name of the builder of an options record and the
    names of the options it is built from (the body takes the record instead of them). A row
    with an ``exporter`` (the exporter's name and the keyword of its source document) hands
    the original to that exporter as its source instead; an ``office`` row hands it to the
    Office reinsertion of its format as the source package, refusing a translation the
    package has no place for."""
    return {
        "name": name,
        "parameters": REGENERATED,
        "options": options,
        "body": body,
        "exporter": exporter,
        "records": records or {},
        "annotations": annotations or {},
        "office": office,
    }


# One row per format of ``pavix.exporters.regen`` (``regen_<name>`` and its awaitable twin)
# and of ``pavix.parse.write.regen`` (``<name>`` and ``<name>_async``). The DOCX and PPTX
# regenerations return the reinsertion's result (an Office export result); the others None.
REGENERATORS = (
    _regenerator("po", (*TARGET_LOCALE, *RESOLVE), body="pavix._formats.po.regen._regen_po"),
    _regenerator(
        "xliff", (*TARGET_LOCALE, *RESOLVE), body="pavix._formats.xliff.regen._regen_xliff"
    ),
    _regenerator("tmx", (*TARGET_LOCALE, *RESOLVE), body="pavix._formats.tmx.regen._regen_tmx"),
    _regenerator(
        "csv",
        (*TARGET_LOCALE, *_SHEET_LAYOUT, *tabular_import(), *RESOLVE),
        body="pavix._formats.csv.regen._regen_csv",
        records=_tabular_record(tabular_import()),
        annotations={"target_columns": "Any"},
    ),
    _regenerator(
        "json_i18n",
        (*TARGET_LOCALE, param("indent", "int", 2), *RESOLVE),
        body="pavix._formats.json_i18n.regen._regen_json_i18n",
    ),
    _regenerator(
        "xlsx",
        (*TARGET_LOCALE, *_SHEET_LAYOUT, *tabular_import(sheet=True), *RESOLVE),
        body="pavix._formats.xlsx.regen._regen_xlsx",
        records=_tabular_record(tabular_import(sheet=True)),
        annotations={"target_columns": "Any"},
    ),
    _regenerator("html", RESOLVE, exporter=("export_html", "source_html")),
    _regenerator("idml", RESOLVE, exporter=("export_idml", "source_idml")),
    _regenerator("docx", (*TARGET_LOCALE, *RESOLVE), office=True),
    _regenerator("pptx", (*TARGET_LOCALE, param("options", "Any", None), *RESOLVE), office=True),
)
# The second names of ``pavix.parse.write.regen``: (name, the row it takes, its documentation).
REGENERATOR_ALIASES = (("json", "json_i18n", "A second name of ``json_i18n``."),)
# The JSON i18n rewrite of ``pavix.exporters.json_i18n_regen`` (``regenerate_json_i18n`` and its
# awaitable twin): the document's units as they are, without the export projection.
JSON_I18N_REWRITE = _regenerator(
    "json_i18n",
    (*TARGET_LOCALE, param("indent", "int", 2)),
    body="_regenerate_json_i18n",
)


# ---- Office operations ---------------------------------------------------------------------

# The Office export functions of ``pavix.office`` and ``pavix.exporters.docx`` / ``.pptx``
# are made from the DOCX and PPTX rows of WRITERS: ``pavix.office`` takes the output
# (``output``) after the document and its source package by keyword; the exporters take them
# as the write functions do. What each says it does, by its format ({FORMAT}) and the name
# of its blocking form ({blocking}):
OFFICE_EXPORT_DOCS = {
    "blocking": "Writes the document's translations into a copy of its {FORMAT} package.",
    "async": "``{blocking}`` on a worker thread; cancelling the caller stops it cleanly.",
}
OFFICE_OUTPUT = param("output", "Any")
OFFICE_WRITERS = tuple(row for row in WRITERS if row["office"])
