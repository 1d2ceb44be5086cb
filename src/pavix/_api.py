"""The package's public names and the tables of its forwarding functions.

``get_attribute`` and ``public_dir`` answer the attribute lookup and the listing of the
package ``pavix``: public modules are imported when they are first asked for. The rest of the
module describes the parameters of the public forwarders (``pavix.parse``, ``pavix.stream``,
``pavix.quick_parse`` and their asynchronous twins) as rows of tables; ``public_functions``
turns the rows into native callables that check their arguments and forward them. Nothing
here loads an extension when the module is imported.
"""

import importlib

PUBLIC_NAMES = [
    "Pavix",
    "async_",
    "convert",
    "database",
    "export",
    "parse",
    "placeholders",
    "stream",
    "types",
    "write",
]
_PUBLIC_MODULES = frozenset(
    {"async_", "convert", "database", "export", "parse", "placeholders", "stream", "types", "write"}
)
_LEGACY_MODULES = frozenset({"db", "exporters", "io", "office", "parsers", "quick_parse"})
_STRUCTURE = "pavix.data.structure"
_TAG_TYPES = "pavix.data.tag_types"
_LEGACY_TYPES = {
    "AdjacentContext": (_STRUCTURE, "AdjacentContext"),
    "BaseStructure": (_STRUCTURE, "BaseStructure"),
    "CodePart": (_STRUCTURE, "CodePart"),
    "Comment": (_STRUCTURE, "Comment"),
    "ConversionStats": (_STRUCTURE, "ConversionStats"),
    "Data": (_STRUCTURE, "Data"),
    "MatchResult": ("pavix.logic", "MatchResult"),
    "Meta": (_STRUCTURE, "Meta"),
    "Origin": (_STRUCTURE, "Origin"),
    "Plural": (_STRUCTURE, "Plural"),
    "PluralCategory": (_STRUCTURE, "PluralCategory"),
    "SegmentPart": (_STRUCTURE, "SegmentPart"),
    "StreamingStructure": (_STRUCTURE, "StreamingStructure"),
    "Tags": (_STRUCTURE, "Tags"),
    "TargetData": (_STRUCTURE, "TargetData"),
    "TargetTags": (_STRUCTURE, "TargetTags"),
    "TextPart": (_STRUCTURE, "TextPart"),
    "TieData": (_TAG_TYPES, "TieData"),
    "TieType": (_TAG_TYPES, "TieType"),
    "TranslationStatus": (_STRUCTURE, "TranslationStatus"),
}


def get_attribute(name):
    """The object that the package attribute ``name`` stands for."""
    if name == "Pavix":
        return importlib.import_module("pavix.logic").Pavix
    if name in _PUBLIC_MODULES or name in _LEGACY_MODULES:
        return importlib.import_module("pavix." + name)
    entry = _LEGACY_TYPES.get(name)
    if entry is not None:
        module_path, attribute = entry
        return getattr(importlib.import_module(module_path), attribute)
    raise AttributeError(name)


def public_dir():
    """A new list of the package's public names."""
    return list(PUBLIC_NAMES)


# Forwarding tables. A parameter row is (name, keyword_only, default, check); a check is
# (code, expected, accepted) with the codes of the native public function: 0 any value,
# 1 an instance of `accepted`, 2 None or such an instance, 3 an int that is not a bool,
# 4 anything but a str (`expected` is then the whole message). `accepted` may be the text
# "module:Name" of a class read when a value is checked, for modules a public module must
# not load when it is imported.

REQUIRED = object()
ANY = (0, "", None)
TEXT = (1, "str", str)
TEXT_OR_NONE = (2, "str or None", str)
BOOL = (1, "bool", bool)
INTEGER = (3, "int", None)
DICT_OR_NONE = (2, "dict or None", dict)
MAPPING = (1, "collections.abc.Mapping", "collections.abc:Mapping")
OFFICE_OPTIONS_OR_NONE = (
    2,
    "pavix.office.options.OfficeImportOptions or None",
    "pavix.office.options:OfficeImportOptions",
)


def member_of(cls):
    """Only members of the enumeration ``cls``."""
    return (1, f"{cls.__module__}.{cls.__qualname__}", cls)


def member_or_text(cls):
    """A member of the string enumeration ``cls`` or any text."""
    return (1, f"union[{cls.__module__}.{cls.__qualname__}, str]", str)


def instance_or_none(cls, expected=None):
    return (2, expected or f"{cls.__module__}.{cls.__qualname__} or None", cls)


def positional(name, check=ANY, default=REQUIRED):
    return (name, False, default, check)


def keyword(name, check=ANY, default=REQUIRED):
    return (name, True, default, check)


def projection_tail():
    """The six keyword-only projection options that end every parse, stream and conversion
    function."""
    from pavix.types.content import TagSyntax, UnsupportedTagPolicy

    return (
        keyword("include_tags", BOOL, False),
        keyword("tag_syntax", member_of(TagSyntax), TagSyntax.NATIVE),
        keyword("unsupported_tags", member_of(UnsupportedTagPolicy), UnsupportedTagPolicy.ERROR),
        keyword("runtime_placeholders", BOOL, True),
        keyword("inline_placeholders", BOOL, True),
        keyword("placeholder_syntaxes", ANY, None),
    )


def tabular_keywords(*, sheet=False, target_column=True):
    """The header and column options of the CSV readers; ``sheet`` adds the XLSX sheet
    choice after ``comment_column``."""
    rows = [
        keyword("header_mode", TEXT, "auto"),
        keyword("include_header_as_data", BOOL, False),
        keyword("source_column", TEXT, "auto"),
        keyword("target_column", TEXT, "auto"),
        keyword("target_columns", DICT_OR_NONE, None),
        keyword("id_column", TEXT, "auto"),
        keyword("status_column", TEXT, "auto"),
        keyword("comment_column", TEXT, "auto"),
    ]
    if not target_column:
        rows = [row for row in rows if row[0] != "target_column"]
    if sheet:
        rows += [keyword("sheet_name", TEXT, ""), keyword("sheet_index", INTEGER, 0)]
    rows += [
        keyword("preserve_extra_columns", BOOL, True),
        keyword("strict_language_headers", BOOL, True),
    ]
    return tuple(rows)


def row_keywords():
    """The parameters of the four ``to_dict`` functions."""
    from pavix.types import DEFAULT_DICT_FIELDS, StringMode

    return (
        positional("filepath"),
        positional("source_language", TEXT, ""),
        positional("target_language", TEXT, ""),
        positional("domain", TEXT, ""),
        keyword("fields", ANY, DEFAULT_DICT_FIELDS),
        keyword("strings", member_or_text(StringMode), StringMode.SANITIZED),
        keyword("runtime_placeholders", BOOL, True),
        keyword("inline_placeholders", BOOL, True),
        keyword("placeholder_syntaxes", ANY, None),
    )


def public_functions(module_name, rows):
    """Native forwarders for ``module_name``, one per row (name, target module, target name,
    parameters[, awaitable target]); returns a dict from name to function. For an awaitable
    row the target is a coroutine function whose code marks the forwarder as one."""
    import inspect
    import sys

    from pavix.pavixcore import api as _native

    functions = {}
    for row in rows:
        name, target_module, target_name, parameters = row[:4]
        code = row[4].__code__ if len(row) > 4 else None
        flat = tuple((p_name, kw, default, *check) for p_name, kw, default, check in parameters)
        if target_name.startswith("_"):
            # A body of the module itself, which says what the function does.
            doc = inspect.cleandoc(getattr(sys.modules[target_module], target_name).__doc__)
        else:
            doc = (
                f"Checks the arguments' types, then calls ``{target_module}.{target_name}`` "
                "with every argument as given and returns its result."
            )
        functions[name] = _native.public_function(
            name,
            name,
            module_name,
            doc,
            target_module,
            target_name,
            flat,
            REQUIRED,
            code,
        )
    return functions


def conversion_rows(module_name, coroutines=None):
    """The rows of the eight quick conversions. Blocking rows forward to the conversions
    themselves (``tmx_to_json`` to ``module_name``'s own runner); with ``coroutines`` (a map
    from name to coroutine function of ``module_name``) every row forwards to those."""
    paths = (positional("source", TEXT), positional("target", TEXT))
    languages = (
        keyword("source_language", TEXT_OR_NONE, None),
        keyword("target_language", TEXT_OR_NONE, None),
    )
    locales = (
        keyword("source_locale", TEXT, ""),
        keyword("target_locale", TEXT_OR_NONE, None),
        keyword("progress", BOOL, True),
    )
    importers = "pavix.importers"
    exporters = "pavix.exporters"
    rows = [
        (
            "tmx_to_json",
            module_name,
            "_tmx_to_json",
            (positional("source"), positional("output"), *languages, *projection_tail()),
        ),
        ("tmx_to_csv", importers, "convert_tmx_to_csv", (*paths, *languages)),
        ("tmx_to_tmx", importers, "convert_tmx_to_tmx", (*paths, *languages)),
        ("tmx_to_xliff", importers, "convert_tmx_to_xliff", (*paths, *languages)),
        ("csv_to_xliff", importers, "convert_csv_to_xliff", (*paths, *locales)),
        ("xlsx_to_xliff", importers, "convert_xlsx_to_xliff", (*paths, *locales)),
        (
            "tmx_from_json",
            exporters,
            "export_tmx_from_json",
            (positional("source_json"), positional("target_tmx")),
        ),
        (
            "xliff_from_json",
            exporters,
            "export_xliff_from_json",
            (positional("source_json"), positional("target_xliff")),
        ),
    ]
    if coroutines is None:
        return rows
    return [
        (name, module_name, "_" + name, parameters, coroutines["_" + name])
        for name, _module, _target, parameters in rows
    ]
