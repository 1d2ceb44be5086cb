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


# ---- writers -------------------------------------------------------------------------------

# What every writer takes first.
WRITTEN = (param("document", "Structure"), param("filepath", "_Path"))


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
        (param("group_by_resource", "bool", False), *RESOLVE),
        "Writes the document as XLIFF 1.2.",
    ),
    _writer(
        "html",
        "export_html",
        (param("source_html", "_Path | None", None),),
        RESOLVE,
        "Writes the translations as an HTML page.",
    ),
    _writer("po", "export_po", (), RESOLVE, "Writes the document as a PO catalogue."),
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
    ),
    _writer("pavix", "export_pavix", (), RESOLVE, "Writes the document as interchange text."),
    _writer(
        "idml",
        "export_idml",
        (param("source_idml", "_Path"),),
        RESOLVE,
        "Writes the translations into copies of an IDML package.",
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


# ---- translation memory ----------------------------------------------------------------------

# The handle a memory operation is a method of.
SELF = param("self", None)
# Whether a stored unit is read back with its inline codes: the memory keeps them, so they
# come by default (a reader's default is the other way).
MEMORY_PROJECTION = (param("include_tags", "bool", True, "BOOL"),)
_MEMORY_PAIR = (
    param("source_locale", "str", REQUIRED, "QUERY_TEXT"),
    param("target_locale", "str", REQUIRED, "QUERY_TEXT"),
)


def _memory(name, parameters, keywords, returns, entry, docs=(None, None)):
    return {
        "name": name,
        "parameters": parameters,
        "keywords": keywords,
        "returns": returns,
        "entry": entry,
        "docs": docs,
    }


# One row per reading operation of ``pavix.db.operations.TranslationMemory``: the name, the
# positional parameters (``self`` first), the keyword-only ones, what it gives and the
# handle's coroutine it starts with the checked arguments in order. The awaitable form is
# ``name``, the blocking one ``name_sync``. A "QUERY_TEXT" parameter is a str without U+0000
# (PostgreSQL cannot take it); "LOCALES" one locale or an iterable of them, handed on as a
# tuple.
MEMORY_READS = (
    _memory(
        "unit",
        (SELF, param("unit_key", "str", REQUIRED, "QUERY_TEXT")),
        (
            param("source_locale", "str", "", "QUERY_TEXT"),
            param("target_locale", "str", "", "QUERY_TEXT"),
            *MEMORY_PROJECTION,
        ),
        "Data",
        "_unit",
    ),
    _memory(
        "to_document", (SELF,), (*_MEMORY_PAIR, *MEMORY_PROJECTION), "BaseStructure", "_to_document"
    ),
    _memory(
        "to_multilingual_document",
        (SELF,),
        (
            param("source_locale", "str", REQUIRED, "QUERY_TEXT"),
            param("target_locales", "Any", (), "LOCALES"),
            *MEMORY_PROJECTION,
        ),
        "BaseStructure",
        "_to_multilingual_document",
    ),
)
# The operations that change the memory (its schema, its placeholder keys, its units), in the
# same form. "STRUCTURE" is a document, eager or streamed.
MEMORY_WRITES = (
    _memory("setup", (SELF, param("partitioned", "bool", True, "BOOL")), (), "None", "_setup"),
    _memory(
        "reindex_placeholders",
        (SELF,),
        (
            param("batch_size", "int", 1000, "INTEGER"),
            param("max_batch_bytes", "int", Named("_DEFAULT_REINDEX_BATCH_BYTES"), "INTEGER"),
        ),
        "int",
        "_reindex_placeholders",
    ),
    _memory(
        "load",
        (SELF, param("document", "Structure", REQUIRED, "STRUCTURE")),
        (
            param("batch_size", "int", 5000, "INTEGER"),
            param("max_batch_bytes", "int", Named("_DEFAULT_LOAD_BATCH_BYTES"), "INTEGER"),
            param("project", "str", "", "TEXT"),
            param("domain", "str", "", "TEXT"),
            param("progress", "bool", True, "BOOL"),
        ),
        "LoadStats",
        "_load",
    ),
)
# The match searches: one source text, or a batch of inputs. What they say they do, the
# awaitable form's and the blocking form's.
_MATCH_BOUNDS = (param("limit", "int", 5), param("threshold", "float", 0.5))
MEMORY_MATCHES = (
    _memory(
        "match",
        (SELF,),
        (
            param("source", "str"),
            param("source_locale", "str"),
            param("target_locale", "str"),
            param("previous_source", "str", ""),
            param("next_source", "str", ""),
            *_MATCH_BOUNDS,
            param("source_tags", "Tags | None", None),
            param("tag_signature", "TagSignature | None", None),
            param("require_tags", "bool", False),
            param("placeholder_syntaxes", "Iterable[str] | None", None),
        ),
        "list[MatchResult]",
        "_match",
        (
            "The best stored matches of one source text, applicable ones first.",
            "Blocking twin of `match`.",
        ),
    ),
    _memory(
        "match_batch",
        (SELF, param("inputs", "Iterable[MatchInput]")),
        (*_MATCH_BOUNDS, param("progress", "bool", True)),
        "list[list[MatchResult]]",
        "_match_batch",
        (
            "The results of every input, in input order; in pipeline mode on one connection.",
            "Blocking twin of `match_batch`.",
        ),
    ),
)
# The units of one locale pair as a stream read in batches of ``batch_size`` rows.
MEMORY_STREAM = _memory(
    "stream",
    (SELF,),
    (*_MEMORY_PAIR, *MEMORY_PROJECTION, param("batch_size", "int", 1000, "INTEGER")),
    "TranslationMemoryStream",
    "TranslationMemoryStream",
)
