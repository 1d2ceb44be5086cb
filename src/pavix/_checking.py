"""The checks a public function's arguments are taken by, and the native checkers made of them.

A check is what the native checker (``pavix.pavixcore.api``) runs on one argument; a
``Parameter`` names the argument, says whether it is keyword-only and carries its default and
its check; ``checkers`` makes the checkers of rows of them. The operation records
(``pavix._operation_records``) compile the rows of ``pavix._operations`` into these; the
memory adds checks of its own through ``check_of``. Nothing here loads an extension or
the message table when the module is imported.
"""

import os
from collections import namedtuple
from types import SimpleNamespace

from pavix._operations import REQUIRED
from pavix.pavixcore import api as _native


# Records are named tuples: a public module's import loads no dataclass machinery.
class Parameter(namedtuple("Parameter", "name keyword_only default check annotation")):
    """One parameter of a checked function: its name, whether it is keyword-only, its default
    (``REQUIRED`` for none; a value a row names stays a ``pavix._operations.Named``), the
    native checker's (check, expected, accepted) of it, and the annotation text its row
    declares (None for none)."""

    __slots__ = ()


class Enumeration(namedtuple("Enumeration", "home shown")):
    """An enumeration a check names without loading it: where it lives ("module:Name", read
    when a value is checked) and the name its refusals show ("module.Name")."""

    __slots__ = ()


# A check is (name, expected, accepted), its name one of the native checker's (``CHECKS`` of
# ``pavix.pavixcore.api``, where each is described): "any" value, an "instance" of `accepted` (or
# None: "instance_or_none"), an "integer" that is not a bool, anything "not_text" (`expected` is
# then the whole message), a "path" (a str or an os.PathLike, passed on as its str; None as well:
# "path_or_none"), a "member" of the enumeration `accepted` or one of its values (passed on as the
# member), a "document" (an object of one of the classes `accepted` itself), a "path_mapping" (an
# instance of `accepted`) of str keys to paths (passed on as a dict of their texts; None as well:
# "path_mapping_or_none"), a "path_list" (any iterable but a str, `expected` then the message for a
# str, of paths, passed on as a list of their texts), an "instance_or_attribute" of the classes of
# `accepted` (classes, attribute) or any object with the attribute (None as well:
# "instance_or_attribute_or_none"), a "stored_text" the translation memory's server can store
# (`accepted` its bound of UTF-8 bytes or None; None as well: "stored_text_or_none"), one such text
# or an iterable of them ("stored_texts", passed on as a tuple) and None or an iterable of str
# ("texts_or_none", `accepted` the message for a single str, passed on as a list); what these hold
# is judged once every argument's type is checked. A refused value's error names the function and
# the argument, and a refused key, value or item of it. `accepted` may be the text "module:Name" of
# a class read when a value is checked, for modules a public module must not load when it is
# imported. The keyword tails are made from the parameter groups of pavix._operations, which name
# these checks.

ANY = ("any", "", None)
TEXT = ("instance", "str", str)
TEXT_OR_NONE = ("instance_or_none", "str or None", str)
PATH = ("path", "str or os.PathLike", None)
PATH_OR_NONE = ("path_or_none", "str, os.PathLike or None", None)
PATH_MAPPING = ("path_mapping", "collections.abc.Mapping", "collections.abc:Mapping")
PATH_MAPPING_OR_NONE = (
    "path_mapping_or_none",
    "collections.abc.Mapping or None",
    "collections.abc:Mapping",
)
# An Office package read from a path, its bytes or a binary stream, and written to a path or
# a binary stream.
_PACKAGE_SOURCES = ((str, os.PathLike, bytes, bytearray, memoryview), "read")
PACKAGE_SOURCE = (
    "instance_or_attribute",
    "str, os.PathLike, bytes or readable binary stream",
    _PACKAGE_SOURCES,
)
PACKAGE_SOURCE_OR_NONE = (
    "instance_or_attribute_or_none",
    "str, os.PathLike, bytes, readable binary stream or None",
    _PACKAGE_SOURCES,
)
PACKAGE_OUTPUT = (
    "instance_or_attribute",
    "str, os.PathLike or writable binary stream",
    ((str, os.PathLike), "write"),
)
# A page read from a path, a path object or a readable binary stream; the import pipeline
# takes a path only as its text.
PAGE_SOURCE = (
    "instance_or_attribute",
    "str, os.PathLike or readable binary stream",
    ((str, os.PathLike), "read"),
)
TEXT_OR_STREAM = ("instance_or_attribute", "str or readable binary stream", (str, "read"))
# A path object passed on as it is given.
PATH_OBJECT = ("instance", "str or os.PathLike", (str, os.PathLike))
BOOL = ("instance", "bool", bool)
STORED_TEXT = ("stored_text", "str", None)
STORED_TEXT_OR_NONE = ("stored_text_or_none", "str | None", None)
# One locale, or an iterable of them, each a text the memory's server can store.
LOCALES = ("stored_texts", "iterable of str", None)
TUPLE_OR_NONE = ("instance_or_none", "tuple or None", tuple)
BYTES = ("instance", "bytes", bytes)
INTEGER = ("integer", "int", None)
MAPPING = ("instance", "collections.abc.Mapping", "collections.abc:Mapping")
MAPPING_OR_NONE = (
    "instance_or_none",
    "collections.abc.Mapping or None",
    "collections.abc:Mapping",
)
OFFICE_OPTIONS_OR_NONE = (
    "instance_or_none",
    "pavix.office.options.OfficeImportOptions or None",
    "pavix.office.options:OfficeImportOptions",
)
# Read when checked: the module of the class loads the TMX reader.
TMX_PARALLEL_OPTIONS_OR_NONE = (
    "instance_or_none",
    "pavix.parsers.tmx.parallel.TmxParallelOptions or None",
    "pavix.parsers.tmx.parallel:TmxParallelOptions",
)

# The writing side's own: a document, eager or streamed, of those classes themselves (no
# subclass; read when checked, so naming it loads no model), and the Office export options
# (read when checked: the Office side is large).
DOCUMENT = ("document", "", "pavix.data.structure:_DOCUMENT_CLASSES")
TUPLE = ("instance", "tuple", tuple)
DICT = ("instance", "dict", dict)
INT_INSTANCE = ("instance", "int", int)
PATH_OBJECT_OR_NONE = ("instance_or_none", "str, os.PathLike or None", (str, os.PathLike))
OFFICE_EXPORT_OPTIONS_OR_NONE = (
    "instance_or_none",
    "pavix.office.options.OfficeExportOptions or None",
    "pavix.office.options:OfficeExportOptions",
)


def _shown(cls):
    """The class a check accepts and the name its refusal shows, of a class or an
    ``Enumeration``."""
    if isinstance(cls, Enumeration):
        return cls.home, cls.shown
    return cls, f"{cls.__module__}.{cls.__qualname__}"


def member_of(cls):
    """A member of the enumeration ``cls``, or one of its values."""
    accepted, shown = _shown(cls)
    return ("member", shown, accepted)


def member_or_text(cls):
    """A member of the string enumeration ``cls`` or any text."""
    return ("instance", f"union[{_shown(cls)[1]}, str]", str)


def instance_of(cls):
    """An instance of ``cls``: a member alone, where ``cls`` is an enumeration."""
    accepted, shown = _shown(cls)
    return ("instance", shown, accepted)


def instance_or_none(cls, expected=None):
    return ("instance_or_none", expected or f"{cls.__module__}.{cls.__qualname__} or None", cls)


def positional(name, check=ANY, default=REQUIRED):
    return Parameter(name, False, default, check, None)


def keyword(name, check=ANY, default=REQUIRED):
    return Parameter(name, True, default, check, None)


# The import pipeline (``pavix.importers``) and the Office facade take a path only as its text
# and an enumeration only as its member, as their signatures declare; the public reading
# modules take a path object and an enumeration's value as well and hand on the text and the
# member. A row's check names what it checks for both.
_PIPELINE_CHECKS = {
    "PATH": "TEXT",
    "PATH_OR_NONE": "TEXT_OR_NONE",
    "PAGE_SOURCE": "TEXT_OR_STREAM",
}


# The numbers a bounded check takes, and how its refusal of another type names them.
_NUMBERS = {"INTEGER": (int, "int"), "NUMBER": ((int, float), "float")}


def bounded(kind, lowest, highest, above, beyond):
    """The native checker's (check, expected, accepted) of ``pavix._operations.bounded``: the
    refusal of a value out of bounds is made now, by the row ``beyond``, for the checker to
    raise as it is."""
    # Lazy: importing a public module loads no message table.
    from pavix._reporting.table import ErrorCode, make_error

    classes, expected = _NUMBERS[kind]
    refusal = None if beyond is None else make_error(getattr(ErrorCode, beyond))
    return ("bounded", expected, (classes, lowest, highest, above, refusal))


def refused_as(check, row, name):
    """``check`` (the native checker's triple) refusing a value of another type by the Python
    message row ``row``, as the argument ``name``'s own message."""
    from pavix._reporting.table import (
        ErrorCode,
    )  # lazy: a public module's import loads no message table

    text = getattr(ErrorCode, row).value[1]
    template = text.replace("{}", name, 1) if text.count("{}") == 2 else text
    return (check[0], template, check[2])


def check_of(check, names, pipeline, name):
    """The native checker's (check, expected, accepted) of a row's check of the argument
    ``name``: the vocabulary's, or one ``names`` holds (an enumeration a row names, or a check
    of the caller's own); ``pipeline`` takes it as the import pipeline does."""
    if isinstance(check, tuple) and check[0] == "refused_as":
        return refused_as(check_of(check[1], names, pipeline, name), check[2], name)
    if isinstance(check, tuple) and check[0] == "shown_as":
        kind, expected, accepted = check_of(check[2], names, pipeline, check[1])
        return (kind, f"{check[1]}: {expected} object expected; got {{type}}", accepted)
    if isinstance(check, tuple) and check[0] == "bounded":
        return bounded(*check[1:])
    if isinstance(check, tuple) and check[0] == "stored_text":
        return (*STORED_TEXT[:2], check[1])
    if isinstance(check, tuple) and check[0] == "texts_or_none":
        from pavix._reporting.table import (
            ErrorCode,
        )  # lazy: a public module's import loads no message table

        return ("texts_or_none", "str", getattr(ErrorCode, check[1]).value[1])
    if isinstance(check, tuple):  # ("member" or "member_or_text", enumeration)
        enumeration = names[check[1]]
        if check[0] == "member_or_text":
            return member_or_text(enumeration)
        return instance_of(enumeration) if pipeline else member_of(enumeration)
    if check in names:  # a check of classes the module names itself
        return names[check]
    return globals()[_PIPELINE_CHECKS.get(check, check) if pipeline else check]


def _native_checks(parameters):
    """A row's parameters as the native side checks them: (name, keyword_only, check,
    expected, accepted)."""
    return tuple((p.name, p.keyword_only, *p.check) for p in parameters)


def checkers(rows, prefix="", naming="call"):
    """The native checkers of a public module's rows, as attributes named after the rows: each
    checks the arguments its written function hands it by the row's parameters and returns
    them (as they are passed on) in order, for the function to call the one doing the work.
    A refused argument is named with ``prefix`` and the row's name ("Pavix.parse()"), or, with
    ``naming`` "argument", by its own name alone ("limit: ...")."""
    return SimpleNamespace(
        **{row[0]: _native.checker(prefix + row[0], _native_checks(row[3]), naming) for row in rows}
    )
