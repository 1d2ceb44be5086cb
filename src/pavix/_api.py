"""The package's public names and the tables of its forwarding functions.

``get_attribute`` and ``public_dir`` answer the attribute lookup and the listing of the
package ``pavix``: public modules are imported when they are first asked for. The rest of the
module describes the parameters of the public forwarders (``pavix.parse``, ``pavix.stream``,
``pavix.quick_parse`` and their asynchronous twins) as rows of tables; ``public_functions``
turns the rows into native callables that check their arguments and forward them. Nothing
here loads an extension when the module is imported.
"""

import __future__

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

# Every name the package serves: what the stubs declare, so that a checker knows each one.
SERVED_NAMES = frozenset(PUBLIC_NAMES) | _LEGACY_MODULES | frozenset(_LEGACY_TYPES)


def get_attribute(name):
    """The object that the package attribute ``name`` stands for."""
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


def lazy_attributes(module_name, names):
    """A module ``__getattr__`` for ``module_name`` that imports what ``names`` maps each
    name to when it is first asked for: "module" (a module) or "module:attribute". The
    result is stored in the module, so the lookup happens once. Public modules use it for
    what only some calls need (their asynchronous twins, the writers, option classes of
    readers), so that importing them stays cheap."""
    import sys

    def __getattr__(name):
        entry = names.get(name)
        if entry is None:
            raise AttributeError(f"module {module_name!r} has no attribute {name!r}")
        module_path, _, attribute = entry.partition(":")
        value = importlib.import_module(module_path)
        if attribute:
            value = getattr(value, attribute)
        setattr(sys.modules[module_name], name, value)
        return value

    __getattr__.lazy_names = frozenset(names)
    return __getattr__


# Forwarding tables. A parameter row is (name, keyword_only, default, check); a check is
# (code, expected, accepted) with the codes of the native public function: 0 any value,
# 1 an instance of `accepted`, 2 None or such an instance, 3 an int that is not a bool,
# 4 anything but a str (`expected` is then the whole message), 5 a str or an os.PathLike
# (forwarded as its str), 6 a member of the enumeration `accepted` or one of its values
# (forwarded as the member). A refused value's error names the function and the argument.
# `accepted` may be the text "module:Name" of a class read when a value is checked, for
# modules a public module must not load when it is imported. The keyword tails are made
# from the parameter groups of pavix._operations, which name these checks.

REQUIRED = object()
ANY = (0, "", None)
TEXT = (1, "str", str)
TEXT_OR_NONE = (2, "str or None", str)
PATH = (5, "str or os.PathLike", None)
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
    """Parameter rows of ``pavix._operations`` as forwarder rows: their checks by name,
    their named defaults and enumerations read in ``names``."""
    from pavix import _operations

    rows = []
    for name, _annotation, default, check in parameters:
        if default is _operations.REQUIRED:
            default = REQUIRED
        elif isinstance(default, _operations.Named):
            enumeration, _, member = default.partition(".")
            default = getattr(names[enumeration], member)
        if isinstance(check, tuple):  # ("member" or "member_or_text", enumeration)
            enumeration = names[check[1]]
            check = member_of(enumeration) if check[0] == "member" else member_or_text(enumeration)
        else:
            check = globals()[check]
        rows.append((name, keyword_only, default, check))
    return tuple(rows)


def _projection_names():
    from pavix.types.content import TagSyntax, UnsupportedTagPolicy

    return {"TagSyntax": TagSyntax, "UnsupportedTagPolicy": UnsupportedTagPolicy}


def _reading_names():
    """The enumerations the reading rows name."""
    from pavix._reading.modes import PoImportMode
    from pavix._reading.tmx_modes import TmxParseMode

    return {**_projection_names(), "PoImportMode": PoImportMode, "TmxParseMode": TmxParseMode}


def projection_tail():
    """The six keyword-only projection options that end every parse, stream and conversion
    function."""
    from pavix._operations import PROJECTION

    return forwarded(PROJECTION, _projection_names())


def reading_row(form, name):
    """The forwarder row of the ``form`` of reading the format ``name`` (a row of
    ``pavix._operations.READERS``): its function of ``pavix.importers``, its parameters."""
    from pavix import _operations

    row = next(row for row in _operations.READERS if row["name"] == name)
    names = _reading_names()
    parameters = (
        *forwarded(row["parameters"], names, keyword_only=False),
        *forwarded(_operations.form_keywords(row, form), names),
    )
    return (name, "pavix.importers", _operations.form_name(name, form), parameters)


def tabular_keywords(*, sheet=False, target_column=True):
    """The header and column options of the CSV readers; ``sheet`` adds the XLSX sheet
    choice after ``comment_column``."""
    from pavix._operations import tabular_import

    return forwarded(tabular_import(sheet=sheet, target_column=target_column), {})


def row_keywords():
    """The parameters of the four ``to_dict`` functions."""
    from pavix.data.interchange_types import DEFAULT_DICT_FIELDS, StringMode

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


def _clean_doc(doc):
    """A docstring without its common indentation, as ``inspect.cleandoc`` gives it (which
    would load the introspection modules at import time)."""
    lines = doc.expandtabs().split("\n")
    rest = [line for line in lines[1:] if line.strip()]
    indent = min((len(line) - len(line.lstrip()) for line in rest), default=0)
    cleaned = [lines[0].strip(), *(line[indent:].rstrip() for line in lines[1:])]
    return "\n".join(cleaned).strip("\n")


def public_functions(module_name, rows):
    """Native forwarders for ``module_name``, one per row (name, target module, target name,
    parameters[, awaitable target]); returns a dict from name to function. For an awaitable
    row the target is a coroutine function whose code marks the forwarder as one."""
    import sys

    from pavix.pavixcore import api as _native

    functions = {}
    for row in rows:
        name, target_module, target_name, parameters = row[:4]
        code = row[4].__code__ if len(row) > 4 else None
        flat = tuple((p_name, kw, default, *check) for p_name, kw, default, check in parameters)
        if target_name.startswith("_"):
            # A body of the module itself, which says what the function does.
            doc = _clean_doc(getattr(sys.modules[target_module], target_name).__doc__)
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
    paths = (positional("source", PATH), positional("target", PATH))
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


def _checked_annotation(code, accepted):
    """The type a parameter's check accepts, or None where the check says nothing."""
    import os

    if isinstance(accepted, str) and ":" in accepted:
        module_path, _, name = accepted.partition(":")
        accepted = getattr(importlib.import_module(module_path), name)
    if code == 1:
        return accepted
    if code == 2:
        return accepted | None
    if code == 3:
        return int
    if code == 5:
        return str | os.PathLike[str]
    if code == 6:
        return accepted | str
    return None


def forwarder_signature(function):
    """The signature of a public forwarder: names, kinds and defaults from its table rows,
    each type from the target's annotation of the same parameter (or from the row's check
    where the target has none, or where the check accepts more: paths, enumeration values),
    and the target's return type. ``help`` and the stubs read it."""
    import inspect
    import typing

    target_module, target_name, rows = function.__forwards_to__
    target = getattr(importlib.import_module(target_module), target_name)
    try:
        hints = typing.get_type_hints(target)
    except Exception:  # an annotation the target's module cannot resolve at run time
        hints = {}
    empty = inspect.Parameter.empty
    parameters = []
    for name, keyword_only, default, code, _expected, accepted in rows:
        # A path or an enumeration's value is accepted beyond what the target declares.
        if code in (5, 6) or name not in hints:
            annotation = _checked_annotation(code, accepted) or empty
        else:
            annotation = hints[name]
        parameters.append(
            inspect.Parameter(
                name,
                inspect.Parameter.KEYWORD_ONLY
                if keyword_only
                else inspect.Parameter.POSITIONAL_OR_KEYWORD,
                default=empty if default is REQUIRED else default,
                annotation=annotation,
            )
        )
    return inspect.Signature(parameters, return_annotation=hints.get("return", empty))


def _parameter_text(parameter, annotations, table):
    """A parameter row of ``table`` (``pavix._operations``) as source text: no annotation
    for None, a ``Named`` default by its name, any other by its ``repr``."""
    name, annotation, default = parameter[:3]
    annotation = annotations.get(name, annotation)
    text = name if annotation is None else f"{name}: {annotation}"
    if default is table.REQUIRED:
        return text
    return f"{text} = {default if isinstance(default, table.Named) else repr(default)}"


def define_functions(namespace, functions):
    """Defines in ``namespace`` (a module's globals) one function per entry of
    ``functions``: dicts of "name", "parameters" and "keywords" (parameter rows of
    ``pavix._operations``, the latter keyword-only), "returns" (annotation text), "doc" (or
    None), "body" (one statement), and optionally "decorator" (a name) and "annotations"
    (annotation texts that replace the rows' by parameter name). Each is compiled from its
    text in the module's namespace, so it is the function the same lines written in the
    module would give: its signature, its annotations (postponed when the module postpones
    its own), its errors for a call that does not fit, and ``locals()`` in its body."""
    from pavix import _operations as table

    lines = []
    for function in functions:
        annotations = function.get("annotations") or {}
        texts = [_parameter_text(p, annotations, table) for p in function["parameters"]]
        if function["keywords"]:
            texts += ["*", *(_parameter_text(p, annotations, table) for p in function["keywords"])]
        if function.get("decorator"):
            lines.append(f"@{function['decorator']}")
        lines.append(f"def {function['name']}({', '.join(texts)}) -> {function['returns']}:")
        if function["doc"] is not None:
            lines.append(f"    {function['doc']!r}")
        lines.append(f"    {function['body']}")
    postponed = namespace.get("annotations") is __future__.annotations
    flags = __future__.annotations.compiler_flag if postponed else 0
    name = namespace["__name__"]
    code = compile("\n".join(lines) + "\n", f"<rows of {name}>", "exec", flags, dont_inherit=True)
    exec(code, namespace)


def define_methods(cls, functions):
    """Methods of ``cls``, one per entry of ``functions`` (as ``define_functions`` takes
    them, "self" first), compiled in the module of ``cls`` and named as its methods; the
    module's names are left as they were."""
    import sys

    namespace = vars(sys.modules[cls.__module__])
    names = [function["name"] for function in functions]
    saved = {name: namespace[name] for name in names if name in namespace}
    define_functions(namespace, functions)
    for name in names:
        method = namespace.pop(name)
        method.__qualname__ = f"{cls.__qualname__}.{name}"
        setattr(cls, name, method)
    namespace.update(saved)


def writer_functions(namespace, rows, *, awaitable):
    """The write functions of ``rows`` (``pavix._operations.WRITERS``) defined in
    ``namespace``: the blocking form calls ``_call(exporter, locals())``, the awaitable form
    (``awaitable``) returns ``deferred(_EXPORTERS, exporter + "_async", locals())``; both
    names are the module's own."""
    functions = []
    for row in rows:
        office = row["office"]
        if awaitable:
            office_flag = ", office=True" if office else ""
            exporter = row["exporter"] + "_async"
            body = f"return deferred(_EXPORTERS, {exporter!r}, locals(){office_flag})"
        else:
            body = ("return " if office else "") + f"_call({row['exporter']!r}, locals())"
        functions.append(
            {
                "name": row["name"],
                "parameters": row["parameters"],
                "keywords": row["options"],
                "returns": "Any" if awaitable or office else "None",
                "doc": None if awaitable else row["doc"],
                "body": body,
                "decorator": "coroutine_function" if awaitable else None,
            }
        )
    define_functions(namespace, functions)


def reader_functions(
    namespace, rows, body, returns, *, docs=None, first=None, annotations=None, decorators=None
):
    """The three forms of each reading operation of ``rows`` (``pavix._operations.READERS``)
    defined in ``namespace``. ``body`` is the statement of each, formatted with the row's
    "name" and the "form"; ``returns`` maps a form to its annotation text; ``docs`` (a
    form's text, formatted with the upper-case "FORMAT") replaces the rows' own; ``first``
    replaces the first parameter, ``annotations`` the annotation texts by name, and
    ``decorators`` maps a form to the name of the decorator of its function."""
    from pavix._operations import FORMS, form_keywords, form_name

    functions = []
    for row in rows:
        parameters = row["parameters"] if first is None else (first, *row["parameters"][1:])
        for form in FORMS:
            doc = row["docs"][form] if docs is None else docs[form]
            functions.append(
                {
                    "name": form_name(row["name"], form),
                    "parameters": parameters,
                    "keywords": form_keywords(row, form),
                    "returns": returns[form],
                    "doc": doc.format(FORMAT=row["name"].upper()),
                    "body": body.format(name=row["name"], form=form),
                    "annotations": annotations,
                    "decorator": (decorators or {}).get(form),
                }
            )
    define_functions(namespace, functions)


# ---- methods of the translation memory ----------------------------------------------------


def memory_methods(cls, rows, body, *, blocking_twins):
    """The operations of ``rows`` (``pavix._operations.MEMORY_READS`` and the like) as
    methods of ``cls``. ``body`` is the statement of each (formatted with the row's "name"
    and "entry"); with ``blocking_twins`` it returns an awaitable of the row's "returns", and
    a twin ``<name>_sync`` runs it to its end through the module's ``_run_blocking``, passing
    every argument on by name (positional parameters by position). The row's "docs" are the
    two forms' documentation."""
    functions = []
    for row in rows:
        returns = row["returns"]
        functions.append(
            {
                "name": row["name"],
                "parameters": row["parameters"],
                "keywords": row["keywords"],
                "returns": f"Coroutine[Any, Any, {returns}]" if blocking_twins else returns,
                "doc": row["docs"][0],
                "body": body.format(name=row["name"], entry=row["entry"]),
            }
        )
        if not blocking_twins:
            continue
        passed = [name for name, *_ in row["parameters"] if name != "self"]
        passed += [f"{name}={name}" for name, *_ in row["keywords"]]
        functions.append(
            {
                "name": row["name"] + "_sync",
                "parameters": row["parameters"],
                "keywords": row["keywords"],
                "returns": returns,
                "doc": row["docs"][1],
                "body": f"return _run_blocking(self, self.{row['name']}({', '.join(passed)}))",
            }
        )
    define_methods(cls, functions)
