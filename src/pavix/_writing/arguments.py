"""The argument checks of the writing side. ``checkers`` makes the native checkers of the
write and regeneration functions and of a document's ``export`` and ``regen`` methods from
the check column of their rows; ``checked_call`` holds the older rules by parameter name,
through which the namespaces of ``pavix.exporters`` still check."""

import importlib
import os
from types import SimpleNamespace

from pavix import _api
from pavix.data.structure import BaseStructure, StreamingStructure
from pavix.pavixcore import records as _records

_expect = _records.expect
_DOCUMENT_TYPES = (
    "union[pavix.data.structure.BaseStructure, pavix.data.structure.StreamingStructure]"
)
_OFFICE_OPTIONS = "pavix.office.options.OfficeExportOptions or None"


def _office_options(value):
    if value is not None:
        # Loaded when options are given (the Office side is large); looked up by its public
        # path at each call, so a module standing in for it in sys.modules serves.
        options = importlib.import_module("pavix.office.options")
        _expect(value, options.OfficeExportOptions, _OFFICE_OPTIONS)


def _rule(accepted, shown):
    return lambda value: _expect(value, accepted, shown)


def _document(value):
    if type(value) is not BaseStructure and type(value) is not StreamingStructure:
        _expect(value, (), _DOCUMENT_TYPES)


_FLAG = _rule(bool, "bool")
_TEXT = _rule(str, "str")
_LOCALE = _rule((str, type(None)), "str or None")

# The check of every parameter that is not a path, by name.
_CHECKS = {
    "nested": _FLAG,
    "group_by_resource": _FLAG,
    "resolve_placeholders": _FLAG,
    "write_header": _FLAG,
    "include_id": _FLAG,
    "include_status": _FLAG,
    "include_comment": _FLAG,
    "include_target": _FLAG,
    "include_header_as_data": _FLAG,
    "preserve_extra_columns": _FLAG,
    "strict_language_headers": _FLAG,
    "header_style": _TEXT,
    "source_column_name": _TEXT,
    "target_column_name": _TEXT,
    "source_locale": _TEXT,
    "header_mode": _TEXT,
    "source_column": _TEXT,
    "target_column": _TEXT,
    "id_column": _TEXT,
    "status_column": _TEXT,
    "comment_column": _TEXT,
    "sheet_name": _TEXT,
    "target_locale": _LOCALE,
    "column_order": _rule(tuple, "tuple"),
    "target_columns": _rule((dict, type(None)), "dict or None"),
    "indent": _rule(int, "int"),
    "sheet_index": _rule(int, "int"),
    "options": _office_options,
    "document": _document,
    "documents": _rule(dict, "dict"),
}
_PASSED_BY_POSITION = frozenset(
    {
        "document",
        "documents",
        "source_json",
        "target_tmx",
        "target_xliff",
        "filepath",
        "source_docx",
        "source_pptx",
        "source_html",
        "source_idml",
        "nested",
        "original_filepath",
        "output_path",
    }
)


# The checks only the writing functions' rows name, as (code, expected, accepted) of the native
# checker (pavix._api describes the codes); the rest are pavix._api's.
_WRITING_CHECKS = {
    "DOCUMENT": (7, "", (BaseStructure, StreamingStructure)),
    "TUPLE": (1, "tuple", tuple),
    "INT_INSTANCE": (1, "int", int),
    "PATH_OBJECT": (1, "union[str, os.PathLike]", (str, os.PathLike)),
    "PATH_OBJECT_OR_NONE": (2, "union[str, os.PathLike, None]", (str, os.PathLike)),
    # Read when checked: the Office side is large, and a module standing in for it in
    # sys.modules serves.
    "OFFICE_EXPORT_OPTIONS_OR_NONE": (
        2,
        _OFFICE_OPTIONS,
        "pavix.office.options:OfficeExportOptions",
    ),
}


def _native_check(name, keyword_only, check):
    code, expected, accepted = _WRITING_CHECKS.get(check) or getattr(_api, check)
    return (name, keyword_only, code, expected, accepted)


def checkers(prefix, rows, *, named=None, bound=None):
    """The native checkers of writing ``rows`` (rows of ``pavix._operations``), as attributes
    named after the rows (``named`` maps another name to the row it checks): each checks the
    arguments by the check column of the row's parameters and returns them in order; a refused
    one is named with ``prefix`` and the name ("write.po: argument 'x': ..."). The parameter
    ``bound`` (a document's methods are bound to it) is no argument of theirs."""
    from pavix.pavixcore import api as _native

    by_name = {row["name"]: row for row in rows}
    by_name.update({name: by_name[row] for name, row in (named or {}).items()})
    return SimpleNamespace(
        **{
            name: _native.checker(
                prefix + name,
                (
                    *(_native_check(p[0], False, p[3]) for p in row["parameters"] if p[0] != bound),
                    *(_native_check(p[0], True, p[3]) for p in row["options"]),
                ),
                parenthesised=False,
            )
            for name, row in by_name.items()
        }
    )


def checked_call(arguments):
    """The positional and keyword arguments to pass on, from a function's ``locals()``: the
    document, paths, sources and ``nested`` by position, the rest by keyword, each checked by
    its name first. Only the namespaces of ``pavix.exporters`` still check through it."""
    positional, keywords = [], {}
    for name, value in arguments.items():
        if name == "self":
            continue
        check = _CHECKS.get(name)
        if check is not None:
            check(value)
        if name in _PASSED_BY_POSITION:
            positional.append(value)
        else:
            keywords[name] = value
    return positional, keywords
