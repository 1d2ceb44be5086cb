"""The tables of the package's checked functions.

The module describes the parameters of the public reading and conversion functions
(``pavix.parse``, ``pavix.stream``, ``pavix.quick_parse`` and their asynchronous twins) as rows
of tables: ``checkers`` turns the rows into the native checkers their written functions check
the arguments with before they call the function doing the work. Nothing here loads an
extension when the module is imported.
"""

import os

# Forwarding tables. A parameter row is (name, keyword_only, default, check); a check is
# (name, expected, accepted), its name one of the native checker's (``CHECKS`` of
# ``pavix.pavixcore.api``, where each is described): "any" value, an "instance" of
# `accepted` (or None: "instance_or_none"), an "integer" that is not a bool, anything
# "not_text" (`expected` is then the whole message), a "path" (a str or an os.PathLike,
# passed on as its str; None as well: "path_or_none"), a "member" of the enumeration
# `accepted` or one of its values (passed on as the member), a "document"
# (pavix._formats._shared.writing_checks), a "path_mapping" (an instance of `accepted`) of str
# keys to paths (passed on as a dict of their texts; None as well: "path_mapping_or_none"), a
# "path_list" (any iterable but a str, `expected` then the message for a str, of paths,
# passed on as a list of their texts), an "instance_or_attribute" of the classes of
# `accepted` (classes, attribute) or any object with the attribute (None as well:
# "instance_or_attribute_or_none"), a "stored_text" the translation memory's server can store
# (`accepted` its bound of UTF-8 bytes or None; None as well: "stored_text_or_none"), one such
# text or an iterable of them ("stored_texts", passed on as a tuple) and None or an iterable
# of str ("texts_or_none", `accepted` the message for a single str, passed on as a list); what
# these hold is judged once every argument's type is checked. A refused value's error names
# the function and the argument, and a refused key, value or item of it.
# `accepted` may be the text "module:Name" of a class read when a value is checked, for
# modules a public module must not load when it is imported. The keyword tails are made
# from the parameter groups of pavix._operations, which name these checks.

REQUIRED = object()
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


def member_of(cls):
    """A member of the enumeration ``cls``, or one of its values."""
    return ("member", f"{cls.__module__}.{cls.__qualname__}", cls)


def member_or_text(cls):
    """A member of the string enumeration ``cls`` or any text."""
    return ("instance", f"union[{cls.__module__}.{cls.__qualname__}, str]", str)


def instance_of(cls):
    """An instance of ``cls``: a member alone, where ``cls`` is an enumeration."""
    return ("instance", f"{cls.__module__}.{cls.__qualname__}", cls)


def instance_or_none(cls, expected=None):
    return ("instance_or_none", expected or f"{cls.__module__}.{cls.__qualname__} or None", cls)


def positional(name, check=ANY, default=REQUIRED):
    return (name, False, default, check)


def keyword(name, check=ANY, default=REQUIRED):
    return (name, True, default, check)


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
    # Lazy: `import pavix` loads this module alone.
    from pavix._reporting.table import ErrorCode, make_error

    classes, expected = _NUMBERS[kind]
    refusal = None if beyond is None else make_error(getattr(ErrorCode, beyond))
    return ("bounded", expected, (classes, lowest, highest, above, refusal))


def refused_as(check, row, name):
    """``check`` (the native checker's triple) refusing a value of another type by the Python
    message row ``row``, as the argument ``name``'s own message."""
    from pavix._reporting.table import ErrorCode  # lazy: `import pavix` loads this module alone

    text = getattr(ErrorCode, row).value[1]
    template = text.replace("{}", name, 1) if text.count("{}") == 2 else text
    return (check[0], template, check[2])


def _check_of(check, names, pipeline, name):
    """The native checker's (check, expected, accepted) of a row's check of the argument
    ``name``."""
    if isinstance(check, tuple) and check[0] == "refused_as":
        return refused_as(_check_of(check[1], names, pipeline, name), check[2], name)
    if isinstance(check, tuple) and check[0] == "shown_as":
        kind, expected, accepted = _check_of(check[2], names, pipeline, check[1])
        return (kind, f"{check[1]}: {expected} object expected; got {{type}}", accepted)
    if isinstance(check, tuple) and check[0] == "bounded":
        return bounded(*check[1:])
    if isinstance(check, tuple) and check[0] == "stored_text":
        return (*STORED_TEXT[:2], check[1])
    if isinstance(check, tuple) and check[0] == "texts_or_none":
        from pavix._reporting.table import ErrorCode  # lazy: `import pavix` loads this module alone

        return ("texts_or_none", "str", getattr(ErrorCode, check[1]).value[1])
    if isinstance(check, tuple):  # ("member" or "member_or_text", enumeration)
        enumeration = names[check[1]]
        if check[0] == "member_or_text":
            return member_or_text(enumeration)
        return instance_of(enumeration) if pipeline else member_of(enumeration)
    if check in names:  # a check of classes the module names itself
        return names[check]
    return globals()[_PIPELINE_CHECKS.get(check, check) if pipeline else check]


def default_of(default, names):
    """A row's default as a value: ``Named`` ones read in ``names``."""
    from pavix import _operations  # lazy: `import pavix` loads this module alone

    if default is _operations.REQUIRED:
        return REQUIRED
    if isinstance(default, _operations.Named):
        owner, _, member = default.partition(".")
        return getattr(names[owner], member) if member else names[owner]
    return default


def forwarded(parameters, names, *, keyword_only=True, pipeline=False):
    """Parameter rows of ``pavix._operations`` as rows of the public functions: their checks
    by name, their named defaults and enumerations read in ``names``; ``pipeline`` checks them
    as the import pipeline takes them."""
    return tuple(
        (name, keyword_only, default_of(default, names), _check_of(check, names, pipeline, name))
        for name, _annotation, default, check in parameters
    )


def _forwarded_signature(parameters, keywords, names, *, pipeline=False):
    """The rows of an operation's parameters: its ``parameters`` by position or keyword, then its
    keyword-only ``keywords`` (``forwarded`` of each)."""
    return (
        *forwarded(parameters, names, keyword_only=False, pipeline=pipeline),
        *forwarded(keywords, names, pipeline=pipeline),
    )


def _projection_names():
    # Lazy: `import pavix` loads this module alone.
    from pavix._types.content import TagSyntax, UnsupportedTagPolicy

    return {"TagSyntax": TagSyntax, "UnsupportedTagPolicy": UnsupportedTagPolicy}


def _reading_names():
    """The enumerations the reading rows name."""
    # Lazy: `import pavix` loads this module alone.
    from pavix._formats.tmx.modes import TmxParseMode
    from pavix._reading.modes import PoImportMode

    return {**_projection_names(), "PoImportMode": PoImportMode, "TmxParseMode": TmxParseMode}


def projection_tail():
    """The six keyword-only projection options that end every parse, stream and conversion
    function."""
    from pavix._operations import PROJECTION  # lazy: `import pavix` loads this module alone

    return forwarded(PROJECTION, _projection_names())


def reading_row(form, name):
    """The row of the ``form`` of reading the format ``name`` (a row of
    ``pavix._operations.READERS``): its function of the import pipeline, its parameters.
    The row names no module for that function: only the generator looks the function up (in
    ``pavix.importers``), and a module named here would tie the pipeline, and every reader
    under it, to the checks that the readers themselves take from this module."""
    from pavix import _operations  # lazy: `import pavix` loads this module alone

    row = next(row for row in _operations.READERS if row["name"] == name)
    parameters = _forwarded_signature(
        row["parameters"], _operations.form_keywords(row, form), _reading_names()
    )
    return (name, None, _operations.form_name(name, form), parameters)


def operation_row(public_name, name):
    """The row ``public_name`` of the operation ``name`` of the import pipeline (a row of
    ``pavix._operations.OPERATIONS``), its module unnamed as in ``reading_row``."""
    from pavix import _operations  # lazy: `import pavix` loads this module alone

    row = _operations.OPERATIONS[name]
    parameters = _forwarded_signature(row["parameters"], row["keywords"], _reading_names())
    return (public_name, None, name, parameters)


def _pipeline_parameters(function):
    """The positional and keyword-only parameters of ``function`` of the import pipeline: a form
    of a reading row, or an operation of one form."""
    from pavix import _operations  # lazy: `import pavix` loads this module alone

    for row in _operations.READERS:
        for form in row["forms"]:
            if _operations.form_name(row["name"], form) == function:
                return row["parameters"], _operations.form_keywords(row, form)
    row = _operations.OPERATIONS[function]
    return row["parameters"], row["keywords"]


def reading_form(function):
    """Whether ``function`` of the import pipeline is a form of a reading row (``import_po``):
    every public path of that form is a name of it, so it checks its arguments as a public
    function does (a path object, an enumeration's value)."""
    from pavix import _operations  # lazy: `import pavix` loads this module alone

    return any(
        _operations.form_name(row["name"], form) == function
        for row in _operations.READERS
        for form in row["forms"]
    )


def pipeline_checkers(*functions, first=None, path_objects=False, prefix="importers."):
    """The native checkers of the import pipeline's ``functions`` (``import_po``,
    ``stream_po``, ``import_tmx_batches_async``, ...), as attributes named after them, each
    checking by its row as the pipeline takes its arguments (with ``path_objects`` a path
    object as well, handed on as its text, as the conversions take it; a form of a reading row
    always, as ``reading_form`` says); ``first`` (a parameter of ``pavix._operations``) stands
    for the first parameter, as in the Office facade's forms. A refusal names the function by
    its public path, ``prefix`` and its name ("importers.import_po(): argument 'x': ..."),
    unless the call names the path it was made by (``pavix.pavixcore.api.call_as``)."""
    from pavix._operations import param  # lazy: `import pavix` loads this module alone

    made = {}
    for function in functions:
        parameters, keywords = _pipeline_parameters(function)
        public = path_objects or (first is None and reading_form(function))
        if first is not None:
            name, annotation, default, _check = first
            parameters = (param(name, annotation, default, parameters[0][3]), *parameters[1:])
        signature = _forwarded_signature(
            parameters, keywords, _reading_names(), pipeline=not public
        )
        made.update(vars(checkers([(function, "", "", signature)], prefix)))
    from types import SimpleNamespace  # lazy: `import pavix` loads this module alone

    return SimpleNamespace(**made)


def row_keywords():
    """The parameters of the four ``to_dict`` functions."""
    # Lazy: `import pavix` loads this module alone.
    from pavix._operations import ROWS_OF_FILE, ROWS_OF_FILE_KEYWORDS
    from pavix.data.interchange_types import DEFAULT_DICT_FIELDS, StringMode

    names = {"DEFAULT_DICT_FIELDS": DEFAULT_DICT_FIELDS, "StringMode": StringMode}
    return _forwarded_signature(ROWS_OF_FILE, ROWS_OF_FILE_KEYWORDS, names)


def file_row_parameters():
    """The parameters of ``pavix.data.dict_projection.iter_file_rows``."""
    from pavix._operations import FILE_ROWS  # lazy: `import pavix` loads this module alone
    from pavix.data.interchange_types import StringMode

    return _forwarded_signature(
        FILE_ROWS["parameters"], FILE_ROWS["keywords"], {"StringMode": StringMode}
    )


def _native_checks(parameters):
    """A row's parameters as the native side checks them: (name, keyword_only, check,
    expected, accepted)."""
    return tuple((name, keyword_only, *check) for name, keyword_only, _, check in parameters)


def checkers(rows, prefix="", naming="call"):
    """The native checkers of a public module's rows, as attributes named after the rows: each
    checks the arguments its written function hands it by the row's parameters and returns
    them (as they are passed on) in order, for the function to call the one doing the work.
    A refused argument is named with ``prefix`` and the row's name ("Pavix.parse()"), or, with
    ``naming`` "argument", by its own name alone ("limit: ...")."""
    from types import SimpleNamespace  # lazy: `import pavix` loads this module alone

    from pavix.pavixcore import api as _native  # lazy: `import pavix` loads this module alone

    return SimpleNamespace(
        **{row[0]: _native.checker(prefix + row[0], _native_checks(row[3]), naming) for row in rows}
    )


def conversion_rows(module_name, *, awaitable=False):
    """The rows of the eight quick conversions (``pavix._operations.CONVERSIONS``). Blocking
    rows forward to the conversions themselves (``tmx_to_json`` to ``module_name``'s own
    runner); ``awaitable`` rows forward to ``module_name``'s coroutine function of each
    conversion (its name with a leading underscore)."""
    from pavix._operations import CONVERSIONS  # lazy: `import pavix` loads this module alone

    names = _projection_names()
    rows = []
    for name, entry, parameters, keywords in CONVERSIONS:
        target_module, _, target_name = (
            entry.partition(":") if entry and not awaitable else (module_name, "", "_" + name)
        )
        forwarded_parameters = _forwarded_signature(parameters, keywords, names)
        rows.append((name, target_module, target_name, forwarded_parameters, awaitable))
    return rows
