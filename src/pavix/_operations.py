"""The public operations of the package, one row each.

A row names the operation, the parameters that set it apart, the options it takes (each a
group of keyword-only parameters declared once below: the fields of the options record the
engine receives) and the one entry it calls. The public modules' functions are made from
these rows (compiled once into ``pavix._operation_records``, and written as source by
scripts/generate_operations.py): the blocking, the asynchronous and the streaming form of an
operation, and the aliases that re-export them, come from the same row, so a parameter is
written once.

A parameter is (name, annotation, default, check): the annotation is source text read in
the module that defines the function, the default a value (``REQUIRED`` for none, ``Named`` for a
value named in that module), the check what a public forwarder checks: the name of a check
of ``pavix._checking``, or ``member_named``. The module imports nothing: every public module may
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


def bounded(kind, lowest=None, highest=None, *, above=False, beyond=None):
    """The check of a number within bounds: of ``kind`` ("INTEGER" an int, "NUMBER" an int or
    a float; never a bool), at least ``lowest`` (above it, with ``above``) and at most
    ``highest``. A value out of bounds is refused by the Python message row ``beyond`` (a name
    of ``pavix._reporting.rows``), else as below the lowest ("limit must be at least 1")."""
    return ("bounded", kind, lowest, highest, above, beyond)


def stored_text(max_bytes=None):
    """The check of a text the translation memory's server can store: a str without U+0000
    or a lone surrogate, of at most ``max_bytes`` bytes of UTF-8 when a bound is given
    ("STORED_TEXT" is one without). What it holds is judged once every argument's type is
    checked."""
    return ("stored_text", max_bytes)


def texts_or_none(single):
    """The check of None or an iterable of str, handed on as a list; a single str, never
    taken as its characters, is refused by the Python message row ``single``."""
    return ("texts_or_none", single)


def refused_as(check, row):
    """``check``, whose refusal of a value of another type is the Python message row ``row``
    (a name of ``pavix._reporting.rows``, given the argument's name where it has two blanks and
    the value's type name): the memory's checks keep the messages their calls have always
    given."""
    return ("refused_as", check, row)


def shown_as(name, check):
    """``check`` of an argument whose refusal names it ``name`` ("unit_id: str object expected;
    got int"): a call keeps the name its messages have always given the argument."""
    return ("shown_as", name, check)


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
        param("header_mode", "HeaderMode | str", "auto", "TEXT"),
        param("include_header_as_data", "bool", False, "BOOL"),
        param("source_column", "str", "auto", "TEXT"),
        param("target_column", "str", "auto", "TEXT"),
        param("target_columns", "Mapping[str, str] | None", None, "MAPPING_OR_NONE"),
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


# The fields of the tabular import options record (``pavix.tabular.TabularImportOptions``) with
# their defaults. A tabular reader takes the record, made of its caller's fields and these
# defaults for the fields it has no parameter of.
TABULAR_IMPORT = tabular_import(sheet=True)
TABULAR_IMPORT_FIELDS = tuple(name for name, *_ in TABULAR_IMPORT)
# The record from the caller's keywords (``pavix.tabular.build_import_options``).
TABULAR_OPTIONS = {
    "name": "build_import_options",
    "parameters": (),
    "keywords": TABULAR_IMPORT,
    "returns": "TabularImportOptions",
    "doc": "The import options of a CSV or XLSX read from the caller's keywords.",
}


def _tabular_record(group):
    """The tabular import options ``group`` handed to a body as one record, its ``options``."""
    return {"options": ("pavix.tabular.build_import_options", tuple(name for name, *_ in group))}


# The fields of the tabular export options (``pavix.tabular.TabularExportOptions``) as the
# CSV and XLSX writers take them.
SHEET_EXPORT = (
    param("header_style", "ExportHeaderStyle | str", "generic", "TEXT"),
    param("write_header", "bool", True, "BOOL"),
    param("source_column_name", "str", "", "TEXT"),
    param("target_column_name", "str", "", "TEXT"),
    param("include_id", "bool", True, "BOOL"),
    param("include_status", "bool", True, "BOOL"),
    param("include_comment", "bool", True, "BOOL"),
    param("include_target", "bool", True, "BOOL"),
    param("column_order", "tuple", (), "TUPLE"),
)
SHEET_EXPORT_FIELDS = tuple(name for name, *_ in SHEET_EXPORT)
# The projection switch of every writer: placeholders back to their text.
RESOLVE = (param("resolve_placeholders", "bool", True, "BOOL"),)
# The locale and the Office export options of the DOCX and PPTX writers.
OFFICE_EXPORT = (
    param("target_locale", "str | None", None, "TEXT_OR_NONE"),
    param("options", "OfficeExportOptions | None", None, "OFFICE_EXPORT_OPTIONS_OR_NONE"),
)


# ---- readers -------------------------------------------------------------------------------

# The three forms of a reading operation: the eager import into a document, the stream (a
# document read as it is iterated) and the asynchronous import (units for an event loop).
FORMS = ("import", "stream", "async")
# What each form returns (annotation text).
FORM_RETURNS = {
    "import": "BaseStructure",
    "stream": "StreamingStructure",
    "async": "AsyncExtractionBridge[ExtractItem]",
}
LOCALES = (
    param("source_locale", "str", "", "TEXT"),
    param("target_locale", "str | None", None, "TEXT_OR_NONE"),
)
# The Office import options of the DOCX and PPTX readers, keyword-only before the rest.
OFFICE_IMPORT = (param("options", "OfficeImportOptions | None", None, "OFFICE_OPTIONS_OR_NONE"),)
# The first parameter of the Office facade's reading functions (``pavix.office``), which
# stands for the readers' ``filepath`` and is checked as it is.
OFFICE_FACADE_SOURCE = param("source", "OfficeSource")


def _reading(
    name,
    parameters,
    options=(),
    docs=None,
    *,
    office=False,
    leading=(),
    progress=True,
    forms=FORMS,
    records=None,
    package=None,
):
    """A reading row; ``records`` (as a regeneration row's) maps a keyword of the unchecked
    functions to the options they take as one record instead; ``package`` is the format
    package whose ``importing`` module holds its forms when the row's name does not say it."""
    return {
        "name": name,
        "package": package or name,
        "parameters": parameters,
        "options": options,
        "office": office,
        "leading": OFFICE_IMPORT if office else leading,
        "progress": progress,
        "forms": forms,
        "docs": dict(zip(forms, docs, strict=True)) if docs else None,
        "records": records or {},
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
_PACKAGE = param("filepath", "OfficeSource", REQUIRED, "PACKAGE_SOURCE")
# An HTML page: the import pipeline reads a binary stream as well.
_PAGE = param("filepath", "str | os.PathLike[str]", REQUIRED, "PAGE_SOURCE")
_TARGET_FILES = (
    param("target_filepath", "str | None", None, "PATH_OR_NONE"),
    param("target_filepaths", "Mapping[str, str] | None", None, "PATH_MAPPING_OR_NONE"),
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
    _reading(
        "pavix",
        (_FILE,),
        docs=(
            'The interchange file as a document; with ``progress`` under a bar "Parsing Pavix".',
            "The interchange file as a stream; its document block is read now, units as iterated.",
            "The interchange file's units for an event loop; opened on the worker when iterated.",
        ),
    ),
    _reading(
        "pavix_json",
        (_FILE,),
        docs=(
            'The JSON document dump as a document; with ``progress`` under "Parsing Pavix JSON".',
            "The JSON document dump as a stream: metadata read now, units as iterated.",
            "The dump's units for an event loop; parsed on the bridge's worker when iterated.",
        ),
        package="pavix",
    ),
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
    _reading(
        "tmx",
        _TMX,
        docs=(
            'The TMX file as a document; with ``progress`` under a bar "Parsing TMX".',
            "The TMX file as a stream whose metadata already knows its target locales.\n\n"
            "    A TMX header names no target languages; the reader learns them from the units. "
            "The\n"
            "    first unit is therefore read during the call, so that a writer that builds its "
            "header\n"
            "    from the stream's locales (CSV columns, XLIFF target languages) sees them. "
            "Closing or\n"
            "    exhausting ``items`` closes the reader.\n"
            "    ",
            "The TMX file's units for an event loop, read on the bridge's worker as iterated.",
        ),
    ),
    _reading(
        "tmx_parallel",
        (
            *_TMX,
            param("options", "TmxParallelOptions | None", None, "TMX_PARALLEL_OPTIONS_OR_NONE"),
        ),
        docs=(
            "The TMX file as a document, its units projected on a pool of threads.",
            "The TMX file as a stream whose units are projected on a pool of threads.",
        ),
        forms=("import", "stream"),
        package="tmx",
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
        records=_tabular_record(tabular_import()),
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
        records=_tabular_record(tabular_import(sheet=True)),
    ),
    _reading(
        "html",
        (_PAGE, *LOCALES),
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


# ---- TMX batches and the parallel TMX read ----------------------------------------------------

# Operations of one form each. A row holds what scripts/generate_operations.py writes as a
# function: (name, parameters, keyword-only parameters, return annotation, documentation,
# annotations that replace the parameters' own), without the body, which the module that
# makes the function gives; "asynchronous" makes it a coroutine function.
_TMX_BATCH_KEYWORDS = (param("batch_size", "int", 1000, "INTEGER"), _TMX[4], *PROJECTION)
TMX_OPERATIONS = (
    {
        "name": "import_tmx_batches_async",
        "parameters": _TMX[:4],
        "keywords": _TMX_BATCH_KEYWORDS,
        "returns": "AsyncExtractionBridge[TmxBatch]",
        "doc": "The TMX file's units in lists of ``batch_size`` for an event loop, one list "
        "a step.",
    },
    {
        "name": "process_tmx_async",
        "parameters": (
            _FILE,
            param("callback", "Callable[[TmxBatch], Awaitable[Any]]"),
            *_TMX[1:4],
        ),
        "keywords": _TMX_BATCH_KEYWORDS,
        "returns": "None",
        "doc": "Awaits ``callback`` on each batch of the TMX file in turn.\n\n"
        "    The bridge, and with it the file, is closed however the run ends: at the end of "
        "the\n"
        "    file, on an error of the reading or of the callback, or when the run is cancelled.\n"
        "    ",
        "asynchronous": True,
    },
    {
        # The pairs of the file as the parallel import reads them; the projection options are
        # checked when the first pair is asked for.
        "name": "extract_tmx_parallel",
        "parameters": (
            *_TMX,
            param("options", "TmxParallelOptions | None", None),
            param("selected_target", "bool", True),
        ),
        "keywords": PROJECTION,
        "returns": "Iterator[ParallelExtractItem]",
        "doc": "The projected pairs of a TMX file, lazily, in file order; nothing runs before "
        "the first.",
        "annotations": {
            "filepath": "str | os.PathLike[str]",
            "placeholder_syntaxes": "Sequence[PlaceholderSyntax | str] | None",
        },
    },
)

_PROGRESS = param("progress", "bool", True, "BOOL")
# Inputs with several target languages: PO catalogues joined into one document, sheets split
# into one document per target column.
TARGET_OPERATIONS = (
    {
        "name": "import_po_targets",
        "parameters": (
            param("source_filepath", "str", REQUIRED, "PATH"),
            param("target_filepaths", "Mapping[str, str]", REQUIRED, "PATH_MAPPING"),
            param("source_locale", "str", "", "TEXT"),
        ),
        "keywords": (_PROGRESS, *PROJECTION),
        "returns": "BaseStructure",
        "doc": "One document from a source catalogue and one catalogue per target locale.\n\n"
        "    Units are matched by id; a unit only a target catalogue has is added with its "
        "source\n"
        "    text. Each catalogue is read with ``import_po`` (a bar per file with "
        "``progress``).\n"
        "    ",
    },
    {
        "name": "import_csv_targets",
        "parameters": (_FILE, LOCALES[0]),
        "keywords": (_PROGRESS, *tabular_import(target_column=False), *PROJECTION),
        "records": _tabular_record(tabular_import(target_column=False)),
        "returns": "dict[str, BaseStructure]",
        "doc": "One single-target document per target column of the CSV sheet, by locale.",
    },
    {
        "name": "import_xlsx_targets",
        "parameters": (_FILE, LOCALES[0]),
        "keywords": (
            _PROGRESS,
            *tabular_import(sheet=True, target_column=False),
            *PROJECTION,
        ),
        "records": _tabular_record(tabular_import(sheet=True, target_column=False)),
        "returns": "dict[str, BaseStructure]",
        "doc": "One single-target document per target column of the XLSX worksheet, by locale.",
    },
)

# The methods of every projecting reader: its file's pairs, lazily or for an event loop.
READER_METHODS = (
    {
        "name": "extract",
        "parameters": (param("self", None),),
        "keywords": PROJECTION,
        "returns": "Iterator[ExtractItem]",
        "doc": "The file's pairs, lazily, projected as the keywords ask.",
    },
    {
        "name": "extract_async",
        "parameters": (param("self", None),),
        "keywords": PROJECTION,
        "returns": "AsyncExtractionBridge[ExtractItem]",
        "doc": "A bridge whose worker threads run ``extract`` with these keywords; reads nothing.",
    },
)

# The facade's readers (``pavix.logic.Pavix``), which take the enumerations' values as well.
_FACADE_ANNOTATIONS = {
    "tag_syntax": "TagSyntax | str",
    "unsupported_tags": "UnsupportedTagPolicy | str",
    "placeholder_syntaxes": "Sequence[str] | None",
}
FACADE_READERS = (
    {
        "name": "parse",
        "parameters": (
            param("cls", None),
            param("filepath", "str | os.PathLike[str]", check="PATH"),
        ),
        "keywords": PROJECTION,
        "annotations": _FACADE_ANNOTATIONS,
        "returns": '"Pavix"',
        "doc": "Reads ``filepath`` in its detected format into a new facade.",
        "decorator": "classmethod",
    },
    {
        "name": "parse_bytes",
        "parameters": (param("cls", None), param("data", "bytes", check="BYTES")),
        "keywords": PROJECTION,
        "annotations": _FACADE_ANNOTATIONS,
        "returns": '"Pavix"',
        "doc": "Reads a byte buffer in its detected format into a new facade.\n\n"
        "        The buffer is stored in an unnamed temporary file (gone when the call ends, or "
        "the\n"
        "        process) and read by the reader of the detected format, so a buffer is never\n"
        "        re-detected by a file name. The document keeps no reference to that file: a "
        "path that\n"
        "        opened it would open another file later.\n"
        "        ",
        "decorator": "classmethod",
    },
)


# The facade's search of its document for units like a source text (``pavix._matching.document``),
# whose refusals name the argument alone, as the memory's do.
FACADE_FUZZY_FIND = {
    "name": "fuzzy_find",
    "parameters": (
        param("self", None),
        param("source", "str", REQUIRED, "TEXT"),
        param("limit", "int", 10, bounded("INTEGER", 1)),
        param(
            "threshold",
            "float",
            0.0,
            bounded("NUMBER", 0.0, 1.0, beyond="threshold_must_between_0_0_1"),
        ),
    ),
    "keywords": (),
    "returns": "list[MatchResult]",
    "doc": "Units whose sources equal or resemble `source`, best first, at most `limit`.",
}
# How well a source text matches one unit of the document, with its context and tags; the
# unit's id is refused under the name the facade has always given it.
FACADE_MATCH = {
    "name": "match",
    "parameters": (
        param("self", None),
        param("source", "str", REQUIRED, "TEXT"),
        param("target_unit_id", "str", REQUIRED, shown_as("unit_id", "TEXT")),
        param("previous_source", "str | None", None, "TEXT_OR_NONE"),
        param("next_source", "str | None", None, "TEXT_OR_NONE"),
        param("tag_signature", "tuple[object, ...] | None", None, "TUPLE_OR_NONE"),
        param("require_context", "bool", False, "BOOL"),
        param("require_tags", "bool", False, "BOOL"),
    ),
    "keywords": (),
    "returns": "MatchResult",
    "doc": "How well `source` matches the unit `target_unit_id`, with context and tags.",
}


# ---- rows of files, quick conversions ------------------------------------------------------

# The flat rows of a file (``to_dict`` of the reading modules): the file and its languages,
# then the fields, the string mode and the placeholder options.
ROWS_OF_FILE = (
    param("filepath", "Any", REQUIRED, "PATH"),
    param("source_language", "str", "", "TEXT"),
    param("target_language", "str", "", "TEXT"),
    param("domain", "str", "", "TEXT"),
)
ROWS_OF_FILE_KEYWORDS = (
    param("fields", "Any", Named("DEFAULT_DICT_FIELDS")),
    param(
        "strings", "StringMode", Named("StringMode.SANITIZED"), member_or_text_named("StringMode")
    ),
    *PROJECTION[3:],
)
# The switches of a file's rows, handed below the public call as one record
# (``pavix._reading.file_rows.RowOptions``).
ROW_OPTION_FIELDS = tuple(name for name, *_ in ROWS_OF_FILE_KEYWORDS)
# The same rows for a caller that has normalised the fields and the string mode, opened at
# the first row (``pavix.data.dict_projection.iter_file_rows``).
FILE_ROWS = {
    "name": "iter_file_rows",
    "parameters": (
        param("filepath", "str | os.PathLike[str]", REQUIRED, "PATH"),
        param("source_language", "str", REQUIRED, "TEXT"),
        param("target_language", "str", REQUIRED, "TEXT"),
        param("domain", "str", REQUIRED, "TEXT"),
        param("fields", "tuple[DictField, ...]"),
        param("strings", "StringMode", REQUIRED, member_or_text_named("StringMode")),
    ),
    "keywords": PROJECTION[3:],
    "annotations": {"placeholder_syntaxes": "Collection[Any] | None"},
    "returns": "Iterator[TranslationRow]",
    "doc": "The rows of the file at ``filepath``, opened as a stream at the first request.",
}
_CONVERTED = (param("source", "Any", REQUIRED, "PATH"), param("target", "Any", REQUIRED, "PATH"))
_CONVERSION_LANGUAGES = (
    param("source_language", "str | None", None, "TEXT_OR_NONE"),
    param("target_language", "str | None", None, "TEXT_OR_NONE"),
)
_CONVERSION_LOCALES = (
    param("source_locale", "str", "", "TEXT"),
    param("target_locale", "str | None", None, "TEXT_OR_NONE"),
    param("progress", "bool", True, "BOOL"),
)
# The quick conversions from file to file: the name, the function called ("module:name", or
# None for the conversion module's own runner), the positional parameters, the keyword-only
# parameters.
CONVERSIONS = (
    (
        "tmx_to_json",
        None,
        (param("source", "Any", REQUIRED, "PATH"), param("output", "Any", REQUIRED, "PATH")),
        (*_CONVERSION_LANGUAGES, *PROJECTION),
    ),
    ("tmx_to_csv", "pavix.importers:convert_tmx_to_csv", _CONVERTED, _CONVERSION_LANGUAGES),
    ("tmx_to_tmx", "pavix.importers:convert_tmx_to_tmx", _CONVERTED, _CONVERSION_LANGUAGES),
    ("tmx_to_xliff", "pavix.importers:convert_tmx_to_xliff", _CONVERTED, _CONVERSION_LANGUAGES),
    ("csv_to_xliff", "pavix.importers:convert_csv_to_xliff", _CONVERTED, _CONVERSION_LOCALES),
    ("xlsx_to_xliff", "pavix.importers:convert_xlsx_to_xliff", _CONVERTED, _CONVERSION_LOCALES),
    (
        "tmx_from_json",
        "pavix.exporters:export_tmx_from_json",
        (
            param("source_json", "Any", REQUIRED, "PATH_OBJECT"),
            param("target_tmx", "Any", REQUIRED, "PATH_OBJECT"),
        ),
        (),
    ),
    (
        "xliff_from_json",
        "pavix.exporters:export_xliff_from_json",
        (
            param("source_json", "Any", REQUIRED, "PATH_OBJECT"),
            param("target_xliff", "Any", REQUIRED, "PATH_OBJECT"),
        ),
        (),
    ),
)

# The conversions take a path object for a path as well (handed on as its text), as they
# always have.
_CONVERTER_PATHS = (
    param("source_path", "str", REQUIRED, "PATH"),
    param("target_path", "str", REQUIRED, "PATH"),
)
_CONVERTER_LANGUAGES = (
    param("source_language", "str | None", None, "TEXT_OR_NONE"),
    param("target_language", "str | None", None, "TEXT_OR_NONE"),
)
_CONVERTER_LOCALES = (
    param("source_locale", "str", "", "TEXT"),
    param("target_locale", "str | None", None, "TEXT_OR_NONE"),
)


def _converter(name, keywords, returns, doc, records=None):
    return {
        "name": name,
        "parameters": _CONVERTER_PATHS,
        "keywords": keywords,
        "returns": returns,
        "doc": doc,
        "records": records or {},
    }


# The conversions of ``pavix.importers`` the quick conversions call: TMX into TMX, XLIFF or
# CSV with their statistics, and sheets read with every option of their import into XLIFF.
CONVERTERS = (
    _converter(
        "convert_tmx_to_tmx",
        _CONVERTER_LANGUAGES,
        "ConversionStats",
        "The TMX file rewritten as TMX 1.4 at ``target_path``.",
    ),
    _converter(
        "convert_tmx_to_xliff",
        _CONVERTER_LANGUAGES,
        "ConversionStats",
        "The TMX file written as XLIFF 1.2 at ``target_path``.",
    ),
    _converter(
        "convert_tmx_to_csv",
        _CONVERTER_LANGUAGES,
        "ConversionStats",
        "The TMX file written as a CSV sheet at ``target_path``, one column per target locale.",
    ),
    _converter(
        "convert_csv_to_xliff",
        (*_CONVERTER_LOCALES, *tabular_import(), _PROGRESS),
        "None",
        "The CSV sheet as one XLIFF 1.2 file, one file element per target locale.",
        _tabular_record(tabular_import()),
    ),
    _converter(
        "convert_xlsx_to_xliff",
        (*_CONVERTER_LOCALES, *tabular_import(sheet=True), _PROGRESS),
        "None",
        "The XLSX worksheet as one XLIFF 1.2 file, one file element per target locale.",
        _tabular_record(tabular_import(sheet=True)),
    ),
)
# The operations of one form of ``pavix.importers``, by name.
OPERATIONS = {
    row["name"]: row for row in (*TMX_OPERATIONS, *TARGET_OPERATIONS, *CONVERTERS, TABULAR_OPTIONS)
}


# ---- writers ----------------------------------------------------------------------------

# What every writer takes first.
# A document is a BaseStructure or a StreamingStructure itself; a path is a str or any
# os.PathLike, handed on as it is given. (The writing functions of every format are bound
# under shared public names: their annotations are written out, not named by a module's alias.)
_DOCUMENT = "BaseStructure | StreamingStructure"
_PATH = "str | os.PathLike[str]"
WRITTEN = (
    param("document", _DOCUMENT, REQUIRED, "DOCUMENT"),
    param("filepath", _PATH, REQUIRED, "PATH_OBJECT"),
)
# An Office package is written to a path or a binary stream.
_WRITTEN_TO_A_PACKAGE = (WRITTEN[0], param("filepath", _PATH, REQUIRED, "PACKAGE_OUTPUT"))


def exporting(doc, async_doc=None, *, body="_export", package=None, refuse=None):
    """Where a writer's two forms (``export_<format>`` and, with ``async_doc``, its
    asynchronous twin, defined in the format's writer module and bound under every other
    name of the row) come from: what each says it does, and the body its writer module runs
    (``body(**arguments, cancellation=...)``, called by name once the row's check column has
    checked the arguments). ``package`` is the format package of the writer module when the
    exporter's name does not say it; ``refuse`` (a function of that module and the arguments
    it takes by name) refuses at the call what the check column cannot see: the values
    inside an argument, or an output that is the file read."""
    return {
        "doc": doc,
        "async_doc": async_doc,
        "body": body,
        "package": package,
        "refuse": refuse,
    }


def _writer(
    name,
    exporter,
    extra,
    options,
    *,
    suffixes=(),
    exports=None,
    written=WRITTEN,
    native_first=False,
):
    return {
        "name": name,
        "exporter": exporter,
        "parameters": (*written, *extra),
        "options": options,
        "office": exporter in ("export_docx", "export_pptx"),
        "suffixes": suffixes,
        "exports": exports,
        "native_first": native_first,
    }


# The Office writers' forms say what they do alike, by format ({FORMAT}) and the name of the
# blocking form ({blocking}).
OFFICE_EXPORT_DOCS = {
    "blocking": "Writes the document's translations into a copy of its {FORMAT} package.",
    "async": "``{blocking}`` on a worker thread; cancelling the caller stops it cleanly.",
}


def _office_exporting(name):
    return exporting(
        OFFICE_EXPORT_DOCS["blocking"].format(FORMAT=name.upper()),
        OFFICE_EXPORT_DOCS["async"].format(blocking="export_" + name),
    )


# One row per output format: the public name (of ``pavix.parse.write``, the exporter
# namespaces and a document's ``export``), the exporter it is (``export_<format>`` of its
# format's writer module, and its asynchronous form, the same name with "_async": every public
# name of the row binds these two functions), the parameters after the document and the path,
# the options, the file suffixes ``Pavix.output`` writes with it, (``exports``) what its
# forms say and the body they run (none where the row is a second name of another row's
# exporter), and whether a document's own ``export`` method offers the document to the
# native writer first (``native_first``, when it resolves placeholders). The DOCX and PPTX
# writers return the Office export result; the others None.
WRITERS = (
    _writer(
        "csv",
        "export_csv",
        (),
        (*SHEET_EXPORT, *RESOLVE),
        suffixes=(".csv",),
        exports=exporting(
            "Writes the document as one CSV sheet.",
            "``export_csv`` on a cancellable worker thread; the arguments are checked at the call.",
        ),
    ),
    _writer(
        "xlsx",
        "export_xlsx",
        (),
        (*SHEET_EXPORT, *RESOLVE),
        suffixes=(".xlsx",),
        exports=exporting(
            "Writes the document as an XLSX workbook.",
            "``export_xlsx`` on a cancellable worker thread; the arguments are checked at the "
            "call.",
        ),
    ),
    _writer(
        "tmx",
        "export_tmx",
        (),
        RESOLVE,
        suffixes=(".tmx",),
        native_first=True,
        exports=exporting(
            "Writes the document as TMX 1.4.",
            "``export_tmx`` on a cancellable worker thread.",
        ),
    ),
    _writer(
        "xliff",
        "export_xliff",
        (),
        (param("group_by_resource", "bool", False, "BOOL"), *RESOLVE),
        suffixes=(".xlf", ".xliff"),
        native_first=True,
        exports=exporting(
            "Writes the document as XLIFF 1.2.",
            "``export_xliff`` on a cancellable worker thread.",
        ),
    ),
    _writer(
        "html",
        "export_html",
        (param("source_html", f"{_PATH} | None", None, "PATH_OBJECT_OR_NONE"),),
        RESOLVE,
        suffixes=(".html", ".htm"),
        exports=exporting(
            "Writes the document as HTML: the source page translated, or a minimal page.",
            "``export_html`` on a cancellable worker thread.",
        ),
    ),
    _writer(
        "po",
        "export_po",
        (),
        RESOLVE,
        suffixes=(".po", ".pot"),
        exports=exporting(
            "Writes the document as a gettext catalogue, or one catalogue per target locale in "
            "the\n    directory ``filepath`` when it has several and none is selected.",
            "``export_po`` on a cancellable worker thread; the arguments are checked at the call.",
        ),
    ),
    _writer("json", "export_json_i18n", (param("nested", "bool", True, "BOOL"),), RESOLVE),
    _writer(
        "json_i18n",
        "export_json_i18n",
        (param("nested", "bool", True, "BOOL"),),
        RESOLVE,
        # A document read from JSON i18n only: any other goes to ".json" as the JSON dump.
        suffixes=(".json",),
        exports=exporting(
            "Writes the document as JSON i18n: nested along the keys' dotted paths, or flat.",
            "``export_json_i18n`` on a cancellable worker thread; the arguments are checked at "
            "the\n    call.",
        ),
    ),
    _writer(
        "pavix",
        "export_pavix",
        (),
        RESOLVE,
        suffixes=(".pavix",),
        exports=exporting(
            "Writes the document as an interchange text file, atomically.",
            "``export_pavix`` on a worker thread; cancelling the wait stops the worker, leaves "
            "the\n    old target and raises the cancellation once the worker has stopped. The "
            "arguments are\n    checked at the call.",
        ),
    ),
    _writer(
        "idml",
        "export_idml",
        (param("source_idml", _PATH, REQUIRED, "PATH_OBJECT"),),
        RESOLVE,
        suffixes=(".idml",),
        exports=exporting(
            "Writes the translated copy of the package at ``source_idml`` (one per locale when "
            "the\n    document lists target locales without selecting one).",
            "``export_idml`` on a cancellable worker thread.",
        ),
    ),
    _writer(
        "docx",
        "export_docx",
        (param("source_docx", "OfficeSource | None", None, "PACKAGE_SOURCE_OR_NONE"),),
        (*OFFICE_EXPORT, *RESOLVE),
        suffixes=(".docx",),
        exports=_office_exporting("docx"),
        written=_WRITTEN_TO_A_PACKAGE,
    ),
    _writer(
        "pptx",
        "export_pptx",
        (param("source_pptx", "OfficeSource | None", None, "PACKAGE_SOURCE_OR_NONE"),),
        (*OFFICE_EXPORT, *RESOLVE),
        suffixes=(".pptx",),
        exports=_office_exporting("pptx"),
        written=_WRITTEN_TO_A_PACKAGE,
    ),
)

# The writers ``pavix.exporters.write`` and ``async_`` name beside those of ``WRITERS``.
NAMESPACE_WRITERS = (
    _writer(
        "xliff_targets",
        "export_xliff_targets",
        (),
        (param("group_by_resource", "bool", False, "BOOL"), *RESOLVE),
        written=(param("documents", f"dict[str, {_DOCUMENT}]", REQUIRED, "DICT"), WRITTEN[1]),
        exports=exporting(
            "Writes one document per target locale into one XLIFF 1.2 file.",
            "``export_xliff_targets`` on a cancellable worker thread.",
            body="_export_targets",
            package="xliff",
            refuse=("_refuse_documents", ("documents",)),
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
        written=(
            param("source_json", "Any", REQUIRED, "PATH_OBJECT"),
            param("target_tmx", "Any", REQUIRED, "PATH_OBJECT"),
        ),
        exports=exporting(
            "Writes a JSON document dump as TMX, reading its units lazily.",
            body="_export_from_json",
            package="tmx",
            refuse=("_refuse_output_over_source", ("source_json", "target_tmx")),
        ),
    ),
    _writer(
        "xliff",
        "export_xliff_from_json",
        (),
        RESOLVE,
        written=(
            param("source_json", "Any", REQUIRED, "PATH_OBJECT"),
            param("target_xliff", "Any", REQUIRED, "PATH_OBJECT"),
        ),
        exports=exporting(
            "Writes a JSON document dump as XLIFF 1.2, reading its units lazily.",
            "``export_xliff_from_json`` on a cancellable worker thread.",
            body="_export_from_json",
            package="xliff",
            refuse=("_refuse_output_over_source", ("source_json", "target_xliff")),
        ),
    ),
)
# The suffixes ``Pavix.output`` writes with a writer of its own, by the name of the row.
OUTPUT_SUFFIXES = {suffix: row["name"] for row in WRITERS for suffix in row["suffixes"]}

# ---- regeneration --------------------------------------------------------------------------

# What every regeneration takes first: the document, its original file and the output, each
# a str or any os.PathLike.
REGENERATED = (
    WRITTEN[0],
    param("original_filepath", _PATH, REQUIRED, "PATH_OBJECT"),
    param("output_path", _PATH, REQUIRED, "PATH_OBJECT"),
)
# An Office package is read from a path, its bytes or a binary stream, and written to a path
# or a binary stream.
_REGENERATED_PACKAGE = (
    REGENERATED[0],
    param("original_filepath", _PATH, REQUIRED, "PACKAGE_SOURCE"),
    param("output_path", _PATH, REQUIRED, "PACKAGE_OUTPUT"),
)
# The XLSX regeneration opens its original natively: the text of its path.
_REGENERATED_FROM_A_TEXT_PATH = (
    REGENERATED[0],
    param("original_filepath", _PATH, REQUIRED, "PATH"),
    REGENERATED[2],
)
TARGET_LOCALE = (param("target_locale", "str | None", None, "TEXT_OR_NONE"),)
# The source locale of the tabular regenerations: the layout of the original sheet is found
# as the import finds it.
_SHEET_LAYOUT = (param("source_locale", "str", "", "TEXT"),)


def _regenerator(
    name,
    options,
    *,
    body=None,
    exporter=None,
    records=None,
    annotations=None,
    office=False,
    parameters=REGENERATED,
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
        "parameters": parameters,
        "options": options,
        "body": body,
        "exporter": exporter,
        "records": records or {},
        "annotations": annotations or {},
        "office": office,
    }


# One row per regeneration: ``regen_<name>`` and its awaitable twin, defined in the format's
# ``regen`` module and bound as ``pavix.exporters.regen.regen_<name>``, as
# ``pavix.parse.write.regen.<name>`` and ``<name>_async`` and as a document's
# ``regen.<name>``. The DOCX and PPTX regenerations return the reinsertion's result (an Office
# export result); the others None.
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
        (*TARGET_LOCALE, param("indent", "int", 2, "INT_INSTANCE"), *RESOLVE),
        body="pavix._formats.json_i18n.regen._regen_json_i18n",
    ),
    _regenerator(
        "xlsx",
        (*TARGET_LOCALE, *_SHEET_LAYOUT, *tabular_import(sheet=True), *RESOLVE),
        body="pavix._formats.xlsx.regen._regen_xlsx",
        records=_tabular_record(tabular_import(sheet=True)),
        annotations={"target_columns": "Any"},
        parameters=_REGENERATED_FROM_A_TEXT_PATH,
    ),
    _regenerator(
        "html",
        RESOLVE,
        exporter=("export_html", "source_html"),
    ),
    _regenerator(
        "idml",
        RESOLVE,
        exporter=("export_idml", "source_idml"),
    ),
    _regenerator("docx", (*TARGET_LOCALE, *RESOLVE), office=True, parameters=_REGENERATED_PACKAGE),
    _regenerator(
        "pptx",
        (*TARGET_LOCALE, OFFICE_EXPORT[1], *RESOLVE),
        office=True,
        parameters=_REGENERATED_PACKAGE,
    ),
)
# The second names of ``pavix.parse.write.regen`` and a document's ``regen``: (name, the row
# whose functions it binds).
REGENERATOR_ALIASES = (("json", "json_i18n"),)
# The JSON i18n rewrite of ``pavix.exporters.json_i18n_regen`` (``regenerate_json_i18n`` and its
# awaitable twin): the document's units as they are, without the export projection.
JSON_I18N_REWRITE = _regenerator(
    "json_i18n",
    (*TARGET_LOCALE, param("indent", "int", 2)),
    body="_regenerate_json_i18n",
    annotations={"document": "Structure", "original_filepath": "Any", "output_path": "Any"},
)


# ---- Office operations ---------------------------------------------------------------------

# The Office export functions of ``pavix.office`` are made from the write records of the DOCX
# and PPTX rows of WRITERS as well: they take the output (``output``) after the document and
# the source package by keyword, and say what the writers' forms say (OFFICE_EXPORT_DOCS).
OFFICE_OUTPUT = param("output", "Any")
# What the Office backend's reinsertion is handed (``OfficeBackend.reinsert``, and through it the
# exports of ``pavix.office``), checked once by this row with the backend's own messages.
OFFICE_REINSERTION = {
    "name": "reinsert",
    "parameters": (
        param(
            "document",
            "BaseStructure | StreamingStructure",
            REQUIRED,
            refused_as("DOCUMENT", "office_document_must_be_structure"),
        ),
        param(
            "target_locale",
            "str | None",
            None,
            refused_as("TEXT_OR_NONE", "target_locale_must_str_none_not"),
        ),
        param(
            "options",
            "OfficeExportOptions | None",
            None,
            refused_as("OFFICE_EXPORT_OPTIONS_OR_NONE", "options_must_officeexportoptions_not"),
        ),
    ),
    "options": (
        param(
            "resolve_placeholders",
            "bool",
            True,
            refused_as("BOOL", "resolve_placeholders_must_bool_not"),
        ),
    ),
}

# ---- translation memory ----------------------------------------------------------------------

# The handle a memory operation is a method of.
SELF = param("self", None)
# Whether a stored unit is read back with its inline codes: the memory keeps them, so they
# come by default (a reader's default is the other way). It decides in Python which child rows
# are fetched and no native entry takes it, so it makes no options record.
MEMORY_PROJECTION = (param("include_tags", "bool", True, "BOOL"),)
_MEMORY_PAIR = (
    param("source_locale", "str", REQUIRED, "STORED_TEXT"),
    param("target_locale", "str", REQUIRED, "STORED_TEXT"),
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
# ``name``, the blocking one ``name_sync``. A "STORED_TEXT" parameter is a str the server can
# store (``stored_text``); "LOCALES" one locale or an iterable of them, each such a text,
# handed on as a tuple.
MEMORY_READS = (
    _memory(
        "unit",
        (SELF, param("unit_key", "str", REQUIRED, "STORED_TEXT")),
        (
            param("source_locale", "str", "", "STORED_TEXT"),
            param("target_locale", "str", "", "STORED_TEXT"),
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
            param("source_locale", "str", REQUIRED, "STORED_TEXT"),
            param("target_locales", "Any", (), "LOCALES"),
            *MEMORY_PROJECTION,
        ),
        "BaseStructure",
        "_to_multilingual_document",
    ),
)
# A project or domain is indexed alone: the bound leaves the index entry's own overhead room
# under the server's 2704 bytes.
MAX_LABEL_BYTES = 2048
# The operations that change the memory (its schema, its placeholder keys, its units), in the
# same form. "STRUCTURE" is a document, eager or streamed.
MEMORY_WRITES = (
    _memory("setup", (SELF, param("partitioned", "bool", True, "BOOL")), (), "None", "_setup"),
    _memory(
        "reindex_placeholders",
        (SELF,),
        (
            param("batch_size", "int", 1000, bounded("INTEGER", 1)),
            param(
                "max_batch_bytes",
                "int",
                Named("_DEFAULT_REINDEX_BATCH_BYTES"),
                bounded("INTEGER", 1),
            ),
        ),
        "int",
        "_reindex_placeholders",
    ),
    _memory(
        "load",
        (SELF, param("document", "Structure", REQUIRED, "STRUCTURE")),
        (
            param("batch_size", "int", 5000, bounded("INTEGER", 1)),
            param(
                "max_batch_bytes", "int", Named("_DEFAULT_LOAD_BATCH_BYTES"), bounded("INTEGER", 1)
            ),
            param("project", "str", "", stored_text(MAX_LABEL_BYTES)),
            param("domain", "str", "", stored_text(MAX_LABEL_BYTES)),
            param("progress", "bool", True, "BOOL"),
        ),
        "LoadStats",
        "_load",
    ),
)
# The match searches: one source text, or a batch of inputs. What they say they do, the
# awaitable form's and the blocking form's.
# A match refuses an argument of another type as "source has the wrong type: int".
_WRONG_TYPE = "match_argument_wrong_type"
_MATCH_BOUNDS = (
    param("limit", "int", 5, refused_as(bounded("INTEGER", 1), "limit_must_int_not")),
    param(
        "threshold",
        "float",
        0.5,
        refused_as(
            bounded("NUMBER", 0.0, 1.0, beyond="threshold_must_between_0_0_1"),
            "threshold_must_float_not",
        ),
    ),
)
_MATCH_TEXT = refused_as("STORED_TEXT", _WRONG_TYPE)
MEMORY_MATCHES = (
    _memory(
        "match",
        (SELF,),
        (
            param("source", "str", REQUIRED, _MATCH_TEXT),
            param("source_locale", "str", REQUIRED, _MATCH_TEXT),
            param("target_locale", "str", REQUIRED, _MATCH_TEXT),
            param("previous_source", "str", "", _MATCH_TEXT),
            param("next_source", "str", "", _MATCH_TEXT),
            *_MATCH_BOUNDS,
            param("source_tags", "Tags | None", None, refused_as("TAGS_OR_NONE", _WRONG_TYPE)),
            param(
                "tag_signature",
                "TagSignature | None",
                None,
                refused_as("TUPLE_OR_NONE", _WRONG_TYPE),
            ),
            param("require_tags", "bool", False, refused_as("BOOL", _WRONG_TYPE)),
            param(
                "placeholder_syntaxes",
                "Iterable[str] | None",
                None,
                refused_as(
                    texts_or_none("placeholder_syntaxes_must_iterable_str_not"), _WRONG_TYPE
                ),
            ),
        ),
        "list[MatchResult]",
        "_match_query",
        (
            "The best stored matches of one source text, applicable ones first.",
            "Blocking twin of `match`.",
        ),
    ),
    _memory(
        "match_batch",
        # The inputs are read one by one as the batch is matched, each checked then.
        (SELF, param("inputs", "Iterable[MatchInput]", REQUIRED, "ANY")),
        (*_MATCH_BOUNDS, param("progress", "bool", True, refused_as("BOOL", _WRONG_TYPE))),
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
    (*_MEMORY_PAIR, *MEMORY_PROJECTION, param("batch_size", "int", 1000, bounded("INTEGER", 1))),
    "TranslationMemoryStream",
    "TranslationMemoryStream",
)

# ---- the facade's unit stream and output, the memory's connection ---------------------------

_FACADE_PATH = "str | os.PathLike[str]"
# The unit stream of a file as JSONL (``pavix.logic.Pavix``): the file, the output (a file or
# a directory) and the caller's context, then the projection options; the other forms hand
# the options on to the stream writer, which checks them, as a var-keyword parameter (written
# as its source text).
_JSONL_PARAMETERS = (
    param("cls", None),
    param("filepath", _FACADE_PATH, check="PATH"),
    param("output", _FACADE_PATH, check="PATH"),
    param("context", "object", None),
)
_OPTIONS_HANDED_ON = param("**options", "object")


def _jsonl(name, doc, *, asynchronous, projection=False):
    return {
        "name": name,
        "parameters": _JSONL_PARAMETERS if projection else (*_JSONL_PARAMETERS, _OPTIONS_HANDED_ON),
        "keywords": PROJECTION if projection else (),
        "annotations": {"placeholder_syntaxes": "Sequence[str] | None"},
        "returns": "str",
        "doc": doc,
        "decorator": "classmethod",
        "asynchronous": asynchronous,
    }


# The four JSONL forms of the facade; ``to_json`` is the same stream under another name.
FACADE_JSONL = (
    _jsonl(
        "to_json",
        "The same as ``to_jsonl``: writes a JSONL unit stream, not the JSON document dump.",
        asynchronous=False,
    ),
    _jsonl(
        "to_jsonl",
        "Writes the units of ``filepath`` as JSONL (see ``to_jsonl_async``) on an event loop\n"
        "        of its own; returns the path written.",
        asynchronous=False,
    ),
    _jsonl("to_json_async", None, asynchronous=True),
    _jsonl(
        "to_jsonl_async",
        "Writes one JSON object per unit of ``filepath`` to ``output`` (a file with a suffix,\n"
        '        or a directory that gets "<input stem>.jsonl"); resolves to the path written.',
        asynchronous=True,
        projection=True,
    ),
)
# The facade's document written in the format its path's suffix names.
FACADE_OUTPUT = {
    "name": "output",
    "parameters": (param("self", None), param("filepath", _FACADE_PATH, check="PATH")),
    "keywords": RESOLVE,
    "returns": "None",
    "doc": "Writes the document to ``filepath`` in the format its lower-cased suffix names;\n"
    '        the JSON document dump for ".json" (unless the document came from JSON i18n); a\n'
    "        suffix no writer owns is refused before anything is created.",
}

# The connection to the translation memory (``pavix.db.connection``): the awaitable
# ``connect`` and its blocking twin ``connect_sync`` take the same parameters. The call checks
# the numbers' types only: their bounds are judged when the operation runs, so calling
# ``connect`` with a bad pool size records it. The texts are checked whole at the call, as
# every call of the memory checks the texts its server must take.
MEMORY_CONNECT = {
    "name": "connect",
    "parameters": (param("uri", "str", REQUIRED, "STORED_TEXT"),),
    "keywords": (
        param("reader_uri", "str | None", None, "STORED_TEXT_OR_NONE"),
        param("pool_size", "int", 4, bounded("INTEGER")),
        param("min_size", "int", 2, bounded("INTEGER")),
        param("password", "str | None", None, "STORED_TEXT_OR_NONE"),
        param("password_factory", "PasswordFactory | None", None, "CALLABLE_OR_NONE"),
        param("ssl", "bool", False, "BOOL"),
        param("pipeline", "bool", True, "BOOL"),
        param("timeout", "float", 30.0, bounded("NUMBER")),
    ),
    "returns": ("Awaitable[TranslationMemory]", "TranslationMemory"),
    "docs": (
        "Opens and checks the pools and returns the handle that owns them (awaitable).",
        "The blocking twin of connect. The pools live on an event loop of the handle's own, "
        "on\n    which every blocking operation of the handle then runs, so they stay usable "
        "from call to\n    call (an asynchronous pool belongs to the loop that opened it).",
    ),
}

# The Office reading facade (``OfficeBackend``) and the interface it satisfies: the source,
# its format and locales and the Office import options, positional; the import and the
# stream take the progress switch (on for the import). The facade's forms end with the
# projection record; the interface's take the projection options on unchecked.
_OFFICE_SOURCE = (
    param("self", None),
    param("source", "Any"),
    param("file_format", "str"),
    param("source_locale", "str"),
    param("target_locale", "str | None"),
    param("options", "Any", None),
)
OFFICE_BACKEND_PROJECTION = param("projection", "ProjectionOptions | None", None)
OFFICE_INTERFACE_PROJECTION = param("**projection", "Any")


def _office_reading(name, returns, progress=None, keywords=()):
    switch = () if progress is None else (param("progress", "bool", progress),)
    return {
        "name": name,
        "parameters": (*_OFFICE_SOURCE, *switch),
        "keywords": keywords,
        "returns": returns,
    }


# The extraction keeps to the caller's thread unless the asynchronous form runs it on a
# worker.
OFFICE_BACKEND_READS = (
    _office_reading(
        "extract",
        "Iterator[ExtractItem]",
        keywords=(param("_consumed_on_this_thread", "bool", True),),
    ),
    _office_reading("stream", "StreamingStructure", progress=False),
    _office_reading("extract_async", "AsyncExtractionBridge[ExtractItem]"),
    _office_reading("import_document", "BaseStructure", progress=True),
)
