# Written from pavix/_operations.py by scripts/generate_stubs.py.
# Do not edit.

REQUIRED: object

class Named(str):
    pass

def member_named(name): ...
def member_or_text_named(name): ...
def bounded(kind, lowest=None, highest=None, *, above=False, beyond=None): ...
def stored_text(max_bytes=None): ...
def texts_or_none(single): ...
def refused_as(check, row): ...
def shown_as(name, check): ...
def param(name, annotation, default=..., check="ANY"): ...

PROJECTION: tuple[tuple, ...]

PROJECTION_FIELDS: tuple[str, ...]

def tabular_import(*, sheet=False, target_column=True): ...

TABULAR_IMPORT: tuple[tuple, ...]

TABULAR_IMPORT_FIELDS: tuple[str, ...]

TABULAR_OPTIONS: dict

SHEET_EXPORT: tuple[tuple, ...]

SHEET_EXPORT_FIELDS: tuple[str, ...]

RESOLVE: tuple[tuple, ...]

OFFICE_EXPORT: tuple[tuple, ...]

FORMS: tuple[str, ...]

FORM_RETURNS: dict

LOCALES: tuple[tuple, ...]

OFFICE_IMPORT: tuple[tuple, ...]

OFFICE_FACADE_SOURCE: tuple[object | str, ...]

def form_name(name, form): ...
def form_keywords(row, form): ...

READERS: tuple[dict, ...]

TMX_OPERATIONS: tuple[dict, ...]

TARGET_OPERATIONS: tuple[dict, ...]

READER_METHODS: tuple[dict, ...]

FACADE_READERS: tuple[dict, ...]

FACADE_FUZZY_FIND: dict

FACADE_MATCH: dict

ROWS_OF_FILE: tuple[tuple, ...]

ROWS_OF_FILE_KEYWORDS: tuple[tuple, ...]

ROW_OPTION_FIELDS: tuple[str, ...]

FILE_ROWS: dict

CONVERSIONS: tuple[tuple, ...]

CONVERTERS: tuple[dict, ...]

OPERATIONS: dict

WRITTEN: tuple[tuple, ...]

def exporting(doc, async_doc=None, *, body="_export", package=None, refuse=None): ...

OFFICE_EXPORT_DOCS: dict

WRITERS: tuple[dict, ...]

NAMESPACE_WRITERS: tuple[dict, ...]

FROM_JSON: tuple[dict, ...]

OUTPUT_SUFFIXES: dict

REGENERATED: tuple[tuple, ...]

TARGET_LOCALE: tuple[tuple, ...]

REGENERATORS: tuple[dict, ...]

REGENERATOR_ALIASES: tuple[tuple, ...]

JSON_I18N_REWRITE: dict

OFFICE_OUTPUT: tuple[object | str, ...]

OFFICE_REINSERTION: dict

SELF: tuple[None | object | str, ...]

MEMORY_PROJECTION: tuple[tuple, ...]

MEMORY_READS: tuple[dict, ...]

MAX_LABEL_BYTES: int

MEMORY_WRITES: tuple[dict, ...]

MEMORY_MATCHES: tuple[dict, ...]

MEMORY_STREAM: dict

FACADE_JSONL: tuple[dict, ...]

FACADE_OUTPUT: dict

MEMORY_CONNECT: dict

OFFICE_BACKEND_PROJECTION: tuple[None | str, ...]

OFFICE_INTERFACE_PROJECTION: tuple[object | str, ...]

OFFICE_BACKEND_READS: tuple[dict, ...]
