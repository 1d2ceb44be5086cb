"""The package's public names and the tables of its checked functions.

``get_attribute`` and ``public_dir`` answer the attribute lookup and the listing of the
package ``pavix``: public modules are imported when they are first asked for. The rest of the
module describes the parameters of the public reading and conversion functions
(``pavix.parse``, ``pavix.stream``, ``pavix.quick_parse`` and their asynchronous twins) as rows
of tables: ``checkers`` turns the rows into the native checkers their written functions check
the arguments with before they call the function doing the work. Nothing here loads an
extension when the module is imported.
"""

import importlib
import os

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

# Every name the package serves: what the stubs declare, so that a checker knows each one.
SERVED_NAMES = frozenset(PUBLIC_NAMES) | _LEGACY_MODULES | frozenset(_LEGACY_TYPES)


def get_attribute(name):
    """The object that the package attribute ``name`` stands for."""
    if name in _PUBLIC_MODULES or name in _LEGACY_MODULES:
        return importlib.import_module("pavix." + name)
    entry = _LEGACY_TYPES.get(name)
    if entry is not None:
        # Imported here, as below: importing the package loads this module and nothing else.
        from pavix import _importing

        module_path, attribute = entry
        return getattr(_importing.import_module(module_path), attribute)
    raise AttributeError(name)


def public_dir():
    """A new list of the package's public names."""
    return list(PUBLIC_NAMES)


def lazy_attributes(module_name, names):
    """A module ``__getattr__`` for ``module_name`` that imports what ``names`` maps each
    name to when it is first asked for: "module" (a module) or "module:attribute". The
    result is stored in the module, so the lookup happens once. Public modules use it for
    what only some calls need (their asynchronous twins, the writers, option classes of
    readers), so that importing them stays cheap."""
    import sys

    def __getattr__(name):
        # Imported here: importing the package loads this module and nothing else.
        from pavix import _importing

        entry = names.get(name)
        if entry is None:
            from pavix._error_table import missing_attribute

            raise missing_attribute(module_name, name)
        module_path, _, attribute = entry.partition(":")
        value = _importing.import_module(module_path)
        if attribute:
            value = getattr(value, attribute)
        setattr(sys.modules[module_name], name, value)
        return value

    __getattr__.lazy_names = frozenset(names)
    return __getattr__


# Forwarding tables. A parameter row is (name, keyword_only, default, check); a check is
# (code, expected, accepted) with the codes of the native checker: 0 any value,
# 1 an instance of `accepted`, 2 None or such an instance, 3 an int that is not a bool,
# 4 anything but a str (`expected` is then the whole message), 5 a str or an os.PathLike
# (passed on as its str), 6 a member of the enumeration `accepted` or one of its values
# (passed on as the member), 7 a document (pavix._writing.arguments), 8 None or a path as 5
# takes it, 9 a mapping (an instance of `accepted`) of str keys to paths (passed on as a dict
# of their texts), 10 None or such a mapping, 11 any iterable but a str (`expected` is then
# the message for a str) of paths (passed on as a list of their texts), 12 an instance of the
# classes of `accepted` (classes, attribute) or any object with the attribute, 13 None or
# such a value. A refused value's error names the function and the argument, and a refused
# key, value or item of it.
# `accepted` may be the text "module:Name" of a class read when a value is checked, for
# modules a public module must not load when it is imported. The keyword tails are made
# from the parameter groups of pavix._operations, which name these checks.

REQUIRED = object()
ANY = (0, "", None)
TEXT = (1, "str", str)
TEXT_OR_NONE = (2, "str or None", str)
PATH = (5, "str or os.PathLike", None)
PATH_OR_NONE = (8, "str, os.PathLike or None", None)
PATH_MAPPING = (9, "collections.abc.Mapping", "collections.abc:Mapping")
PATH_MAPPING_OR_NONE = (10, "collections.abc.Mapping or None", "collections.abc:Mapping")
# An Office package read from a path, its bytes or a binary stream, and written to a path or
# a binary stream.
_PACKAGE_SOURCES = ((str, os.PathLike, bytes, bytearray, memoryview), "read")
PACKAGE_SOURCE = (12, "str, os.PathLike, bytes or readable binary stream", _PACKAGE_SOURCES)
PACKAGE_SOURCE_OR_NONE = (
    13,
    "str, os.PathLike, bytes, readable binary stream or None",
    _PACKAGE_SOURCES,
)
PACKAGE_OUTPUT = (12, "str, os.PathLike or writable binary stream", ((str, os.PathLike), "write"))
# A path object passed on as it is given.
PATH_OBJECT = (1, "union[str, os.PathLike]", (str, os.PathLike))
BOOL = (1, "bool", bool)
INTEGER = (3, "int", None)
DICT_OR_NONE = (2, "dict or None", dict)
MAPPING = (1, "collections.abc.Mapping", "collections.abc:Mapping")
OFFICE_OPTIONS_OR_NONE = (
    2,
    "pavix.office.options.OfficeImportOptions or None",
    "pavix.office.options:OfficeImportOptions",
)
# Read when checked: the module of the class loads the TMX reader.
TMX_PARALLEL_OPTIONS_OR_NONE = (
    2,
    "pavix.parsers.tmx.parallel.TmxParallelOptions or None",
    "pavix.parsers.tmx.parallel:TmxParallelOptions",
)


def member_of(cls):
    """A member of the enumeration ``cls``, or one of its values."""
    return (6, f"{cls.__module__}.{cls.__qualname__}", cls)


def member_or_text(cls):
    """A member of the string enumeration ``cls`` or any text."""
    return (1, f"union[{cls.__module__}.{cls.__qualname__}, str]", str)


def instance_or_none(cls, expected=None):
    return (2, expected or f"{cls.__module__}.{cls.__qualname__} or None", cls)


def positional(name, check=ANY, default=REQUIRED):
    return (name, False, default, check)


def keyword(name, check=ANY, default=REQUIRED):
    return (name, True, default, check)


def forwarded(parameters, names, *, keyword_only=True):
    """Parameter rows of ``pavix._operations`` as rows of the public functions: their checks
    by name, their named defaults and enumerations read in ``names``."""
    from pavix import _operations

    rows = []
    for name, _annotation, default, check in parameters:
        if default is _operations.REQUIRED:
            default = REQUIRED
        elif isinstance(default, _operations.Named):
            owner, _, member = default.partition(".")
            default = getattr(names[owner], member) if member else names[owner]
        if isinstance(check, tuple):  # ("member" or "member_or_text", enumeration)
            enumeration = names[check[1]]
            check = member_of(enumeration) if check[0] == "member" else member_or_text(enumeration)
        else:
            check = globals()[check]
        rows.append((name, keyword_only, default, check))
    return tuple(rows)


def _forwarded_signature(parameters, keywords, names):
    """The rows of an operation's parameters: its ``parameters`` by position or keyword, then its
    keyword-only ``keywords`` (``forwarded`` of each)."""
    return (*forwarded(parameters, names, keyword_only=False), *forwarded(keywords, names))


def _projection_names():
    from pavix.types.content import TagSyntax, UnsupportedTagPolicy

    return {"TagSyntax": TagSyntax, "UnsupportedTagPolicy": UnsupportedTagPolicy}


def _reading_names():
    """The enumerations the reading rows name."""
    from pavix._formats.tmx.modes import TmxParseMode
    from pavix._reading.modes import PoImportMode

    return {**_projection_names(), "PoImportMode": PoImportMode, "TmxParseMode": TmxParseMode}


def projection_tail():
    """The six keyword-only projection options that end every parse, stream and conversion
    function."""
    from pavix._operations import PROJECTION

    return forwarded(PROJECTION, _projection_names())


def reading_row(form, name):
    """The row of the ``form`` of reading the format ``name`` (a row of
    ``pavix._operations.READERS``): its function of ``pavix.importers``, its parameters."""
    from pavix import _operations

    row = next(row for row in _operations.READERS if row["name"] == name)
    parameters = _forwarded_signature(
        row["parameters"], _operations.form_keywords(row, form), _reading_names()
    )
    return (name, "pavix.importers", _operations.form_name(name, form), parameters)


def operation_row(public_name, name):
    """The row ``public_name`` of the operation ``name`` of ``pavix.importers``
    (a row of ``pavix._operations.OPERATIONS``)."""
    from pavix import _operations

    row = _operations.OPERATIONS[name]
    parameters = _forwarded_signature(row["parameters"], row["keywords"], _reading_names())
    return (public_name, "pavix.importers", name, parameters)


def row_keywords():
    """The parameters of the four ``to_dict`` functions."""
    from pavix._operations import ROWS_OF_FILE, ROWS_OF_FILE_KEYWORDS
    from pavix.data.interchange_types import DEFAULT_DICT_FIELDS, StringMode

    names = {"DEFAULT_DICT_FIELDS": DEFAULT_DICT_FIELDS, "StringMode": StringMode}
    return _forwarded_signature(ROWS_OF_FILE, ROWS_OF_FILE_KEYWORDS, names)


def _native_checks(parameters):
    """A row's parameters as the native side checks them: (name, keyword_only, code,
    expected, accepted)."""
    return tuple((name, keyword_only, *check) for name, keyword_only, _, check in parameters)


def checkers(rows, prefix=""):
    """The native checkers of a public module's rows, as attributes named after the rows: each
    checks the arguments its written function hands it by the row's parameters and returns
    them (as they are passed on) in order, for the function to call the one doing the work.
    A refused argument is named with ``prefix`` and the row's name ("Pavix.parse()")."""
    from types import SimpleNamespace

    from pavix.pavixcore import api as _native

    return SimpleNamespace(
        **{row[0]: _native.checker(prefix + row[0], _native_checks(row[3])) for row in rows}
    )


def conversion_rows(module_name, *, awaitable=False):
    """The rows of the eight quick conversions (``pavix._operations.CONVERSIONS``). Blocking
    rows forward to the conversions themselves (``tmx_to_json`` to ``module_name``'s own
    runner); ``awaitable`` rows forward to ``module_name``'s coroutine function of each
    conversion (its name with a leading underscore)."""
    from pavix._operations import CONVERSIONS

    names = _projection_names()
    rows = []
    for name, entry, parameters, keywords in CONVERSIONS:
        target_module, _, target_name = (
            entry.partition(":") if entry and not awaitable else (module_name, "", "_" + name)
        )
        forwarded_parameters = _forwarded_signature(parameters, keywords, names)
        rows.append((name, target_module, target_name, forwarded_parameters, awaitable))
    return rows
