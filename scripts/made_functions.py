"""Builders of the functions scripts/generate_operations.py writes from the parameter rows of
``pavix._operations``: each gives the entries (name, parameters, keywords, returns, doc,
body and, where needed, decorator, annotations and asynchronous) of one kind of made
function. Only the generator uses them; the package never imports this module.
"""

import importlib

from pavix import _operations
from pavix._operation_records import (
    ENUMERATIONS,
    READINGS,
    RECORDS,
    WRITINGS,
    default_value,
)
from pavix._operations import REQUIRED

# The checks that accept more than a target declares (a path object where it takes a text, an
# enumeration's value where it takes a member): the written function declares what they accept.
_WIDER_THAN_DECLARED = ("path", "member", "path_or_none", "path_mapping", "path_mapping_or_none")


# The module of the functions a reading row targets, which the row leaves unnamed.
IMPORT_PIPELINE = "pavix.importers"


def checked_functions(module_name, rows, inner):
    """The entries (scripts/generate_operations.py) of the public functions of ``module_name``
    made from its rows: the names, kinds and defaults of each row's parameters, each
    type the one its check accepts where it accepts more than the target declares (paths,
    enumeration values), or where the target declares none or ``Any`` and the check says more,
    else the target's annotation, and the target's return type (the target's annotations
    resolved with the names its module imports for checkers only); the body checks the
    arguments once and calls the function ``inner`` names for the row (``inner_call``). An
    awaitable row's function is marked with the module's ``coroutine_function``: it checks its
    arguments at the call and returns the target's coroutine."""
    import enum
    import inspect
    import sys
    import typing

    # Names the module imports for checkers only serve its annotations too (they stay strings
    # there, so the module need not load them).
    module = sys.modules[module_name]
    namespace = {**_checker_names(module), **vars(module)}
    functions = []
    for row in rows:
        name, target_module, target_name, parameters = row[:4]
        target_module = target_module or IMPORT_PIPELINE
        target = getattr(importlib.import_module(target_module), target_name)
        hints = _type_hints(target)
        written = {False: [], True: []}
        for parameter in parameters:
            p_name, keyword_only = parameter.name, parameter.keyword_only
            default = default_value(parameter.default)
            check, _expected, accepted = parameter.check
            checked = _checked_annotation_text(check, _enumeration_class(accepted), namespace)
            declared = hints.get(p_name, typing.Any)
            if check in _WIDER_THAN_DECLARED or (declared is typing.Any and checked is not None):
                annotation = checked
            elif p_name in hints:
                annotation = _annotation_text(declared, namespace)
            else:
                annotation = None
            if annotation == "str" and isinstance(default, enum.Enum) and isinstance(default, str):
                # A text whose default is a member names a member or one of its values.
                annotation = _annotation_text(type(default) | str, namespace)
            written[keyword_only].append((p_name, annotation, _default_entry(default, namespace)))
        if target_name.startswith("_"):
            # A body of the module itself, which says what the function does.
            doc = inspect.cleandoc(target.__doc__)
        else:
            doc = (
                f"Does what ``{target_module}.{target_name}`` does and returns its result: each "
                "argument is checked once, here, then handed by name to the function below it "
                "that does the work, which checks nothing again."
            )
        returns = hints.get("return", inspect.Parameter.empty)
        functions.append(
            {
                "name": name,
                "parameters": tuple(written[False]),
                "keywords": tuple(written[True]),
                "returns": None
                if returns is inspect.Parameter.empty
                else _annotation_text(returns, namespace, outermost=True),
                "doc": doc,
                "body": inner_call(name, [p.name for p in parameters], inner[name], module_name),
                "decorator": "coroutine_function" if len(row) > 4 and row[4] else None,
            }
        )
    return functions


def _by_name(names):
    """``names`` passed on by name, as a written call's argument list: "a=a, b=b"."""
    return ", ".join(f"{name}={name}" for name in names)


def _parameter_names(*groups):
    """The names of the parameters of ``groups`` (rows' parameters and keywords) but the
    instance or class a method is bound to."""
    return [p_name for group in groups for p_name, *_ in group if p_name not in ("self", "cls")]


def tabular_record(builder, fields):
    """The call of ``builder`` that makes the tabular import options record: the ``fields``
    given by name, those the caller has no parameter of at the record's defaults (the rows')."""
    values = ", ".join(
        f"{field}={field if field in fields else repr(default)}"
        for field, _annotation, default, _check in _operations.TABULAR_IMPORT
    )
    return f"{builder}({values})"


def _record_argument(arguments, takes):
    """``options=import_options(...)`` for a function whose parameters ``takes`` hold the
    tabular import options as one record where ``arguments`` spread its fields
    (``tabular_record``), with those fields; None when the function takes no such record."""
    fields = [argument for argument in arguments if argument in _operations.TABULAR_IMPORT_FIELDS]
    if not fields or "options" not in takes or set(fields) & set(takes):
        return None
    return fields, f"options={tabular_record('import_options', fields)}"


def _row_options_argument(arguments, takes):
    """``options=RowOptions(...)`` for a function whose parameters ``takes`` hold the switches
    of a file's rows as one record where ``arguments`` spread them, with those switches; None
    when the function takes no such record."""
    fields = list(_operations.ROW_OPTION_FIELDS)
    if not set(fields) <= set(arguments) or "options" not in takes or set(fields) & set(takes):
        return None
    return fields, f"options=RowOptions({_by_name(fields)})"


def _named_call(function, arguments, takes):
    """The call of ``function`` with ``arguments`` by name: the projection options as one
    record where ``takes`` (its parameters) has ``projection``, the tabular options where it
    has their record (``_record_argument``), the switches of a file's rows where it has theirs
    (``_row_options_argument``)."""
    projected = []
    if "projection" in takes:
        projected = [arg for arg in arguments if arg in _operations.PROJECTION_FIELDS]
    record = _record_argument(arguments, takes) or _row_options_argument(arguments, takes)
    grouped = [*projected, *(record[0] if record else ())]
    named = []
    for argument in arguments:
        if record and argument == record[0][0]:
            named.append(record[1])
        if argument not in grouped:
            named.append(_by_name([argument]))
    if projected:
        named.append(f"projection=ProjectionOptions({_by_name(projected)})")
    return f"{function}({', '.join(named)})"


def inner_call(name, arguments, function, module_name):
    """The statements of a written function that checks its ``arguments`` once, through the
    module's checker ``_checks.<name>`` (which hands back each value as it is passed on), then
    calls ``function`` with them by name; a function that takes a ``projection`` gets the
    projection options as that one record, one that takes the tabular options or the switches
    of a file's rows as a record (``options``) gets them so. A function given as
    "module:name" is imported by the written function after the check, so that the public
    module loads no reader when it is imported; any other is a function of ``module_name``
    itself."""
    import inspect
    import sys

    module, _, function = function.rpartition(":")
    owner = importlib.import_module(module) if module else sys.modules[module_name]
    takes = inspect.signature(getattr(owner, function)).parameters
    values = ", ".join(arguments)
    imports = [f"from {module} import {function}"] if module else []
    if _record_argument(arguments, takes):
        imports.append("from pavix._formats._shared.tabular import import_options")
    elif _row_options_argument(arguments, takes):
        imports.append("from pavix._reading.file_rows import RowOptions")
    return [
        f"({values},) = _checks.{name}({values})",
        *sorted(imports),
        f"return {_named_call(function, arguments, takes)}",
    ]


def pipeline_call(name, arguments, function, *, records=(), leading=None, path_objects=False):
    """The statements of a function ``name`` of the import pipeline (or of the Office facade)
    that checks its ``arguments`` once through the module's checker ``_checks.<name>`` (made by
    its record's parameters: as public paths take them with ``path_objects``), taking back what it
    hands on where a check converts a value, then calls ``function`` with them by name (after
    the positional values ``leading`` where given): the projection options as one record
    (``projection``), and, where the row has ``records``, the tabular options as one."""
    from pavix.pavixcore import api

    record = RECORDS[name]
    signature = record.parameters if path_objects else record.taken
    checked = [argument for argument in arguments if argument not in ("self", "cls")]
    values = ", ".join(checked)
    check = f"_checks.{name}({values})"
    if any(api.CHECKS[parameter.check[0]] for parameter in signature):
        check = f"({values},) = {check}"
    takes = {"projection", *records}
    call = _named_call(function, checked, takes)
    if leading is not None:
        values = ", ".join(repr(value) for value in leading)
        call = call.replace("(", f"({values}, ", 1)
    return [check, f"return {call}"]


def projection_call(function):
    """The body of a reader method that hands its projection keywords, checked once and made
    into one record, to ``function`` by name."""
    return f"return {function}(_projection_options({_by_name(_operations.PROJECTION_FIELDS)}))"


def checked_by_name(row, function, *, wrapped=None, first=None, awaited=False):
    """The body of a function written from ``row`` that checks every argument once, through
    the module's checker ``_checks.<row's name>`` with each argument by name (taking back what
    it hands on), then returns the call of ``function`` with them by name (after the value
    ``first`` names, such as a class method's class; awaited for a coroutine function),
    handed to ``wrapped`` where one is named. A var-keyword parameter ("**options") is handed
    on as its dict, by its name, for ``function``'s callee to check."""
    names = _parameter_names(row["parameters"], row["keywords"])
    checked = [name for name in names if not name.startswith("**")]
    handed_on = [*checked, *(name[2:] for name in names if name.startswith("**"))]
    call = f"{function}({'' if first is None else first + ', '}{_by_name(handed_on)})"
    returned = call if wrapped is None else f"{wrapped}({call})"
    return [
        f"({', '.join(checked)},) = _checks.{row['name']}({_by_name(checked)})",
        f"return {'await ' if awaited else ''}{returned}",
    ]


def unchecked_functions(rows):
    """The unchecked function below the target of each row, as "module:name" for
    ``checked_functions``: the body of the record of the pipeline's function the row targets
    (a row that names no module); a row whose target is a body of the public module itself
    has that body, which checks nothing."""
    return {row[0]: RECORDS[row[2]].body if row[1] is None else row[2] for row in rows}


def checked_reader_functions(
    operations,
    returns,
    *,
    inner="_{function}_with",
    leading=None,
    docs=None,
    first=None,
    annotations=None,
):
    """The entries of the forms of each reading operation of ``operations`` (their public
    names: "po", ...) in the import pipeline or the Office facade, each of which checks its
    arguments once through the module's checker and calls ``inner`` by name, after the
    positional values ``leading`` where given (``pipeline_call``; both formatted with the
    operation's "name", the "form" and the form's "function" name); ``docs``, ``first`` and
    ``annotations`` as ``reader_functions`` takes them."""
    functions = reader_functions(
        operations, "", returns, docs=docs, first=first, annotations=annotations
    )
    # A form every public path names (all but the Office facade's, which takes a source of its
    # own) checks as a public function: it declares the path objects and values it accepts.
    public = first is None
    for function, record in zip(functions, _readings(operations), strict=True):
        names = {"name": record.operation, "form": record.form, "function": function["name"]}
        arguments = _parameter_names(function["parameters"], function["keywords"])
        function["body"] = pipeline_call(
            function["name"],
            arguments,
            inner.format(**names),
            records=record.grouped,
            leading=None if leading is None else [value.format(**names) for value in leading],
            path_objects=public,
        )
        if public:
            function["annotations"] = {
                **(annotations or {}),
                **_accepted_annotations(function["name"]),
            }
    return functions


def _accepted_annotations(function):
    """The annotation texts of the parameters of the reading form ``function`` whose check
    accepts more than the row declares (a path object, an enumeration's value), as the module
    defining the form names them."""
    record = RECORDS[function]
    module = importlib.import_module(record.body.partition(":")[0])
    namespace = {**_checker_names(module), **vars(module)}
    texts = {}
    for parameter in record.parameters:
        check, _expected, accepted = parameter.check
        if check in _WIDER_THAN_DECLARED:
            texts[parameter.name] = _checked_annotation_text(
                check, _enumeration_class(accepted), namespace
            )
    return texts


def _enumeration_class(accepted):
    """What a record's check accepts, an enumeration it names by where it lives read as its
    class."""
    homes = {enumeration.home for enumeration in ENUMERATIONS.values()}
    if not isinstance(accepted, str) or accepted not in homes:
        return accepted
    module, _, name = accepted.partition(":")
    return getattr(importlib.import_module(module), name)


def public_bindings(module_name, form):
    """The entries of the public names of ``module_name`` (a public reading module:
    ``pavix.parse``, ``pavix.stream.async_``) that are the ``form`` of reading a format
    ("import", "stream", "async"; an operation of several targets, "po_targets", is read in
    "import"), each by its operation's public name: an assignment naming the one function of
    that form, which the call is made through as the public path it used."""
    entries = []
    for (name, read_in), record in READINGS.items():
        if read_in == form:
            home = record.body.partition(":")[0]
            binds = (f"{module_name}.{name}", f"{home}:{record.name}")
            entries.append({"name": name, "binds": binds})
    return entries


def checked_target_functions(names):
    """The entries of the operations with several target languages ``names``
    (``pavix._operations.TARGET_OPERATIONS``) in their format's package: every
    public path of one is a name of its one function, so it checks as a public function does
    (its module's checker made with ``path_objects``) and declares the path objects and values
    it accepts, as a reading form does (``checked_reader_functions``)."""
    functions = checked_operations(names, path_objects=True)
    for function in functions:
        function["annotations"] = _accepted_annotations(function["name"])
    return functions


def checked_operations(names, inner="_{function}_with", *, leading=None, path_objects=False):
    """The entries of the operations ``names`` of ``pavix._operations.OPERATIONS``, each of
    which checks its arguments once through the module's checker and calls ``inner``
    (formatted with the operation's "function" name) by name, after ``leading`` (formatted
    likewise) where given (``pipeline_call``)."""
    functions = []
    for name in names:
        record = RECORDS[name]
        parameters, keywords = written_parameters(record)
        arguments = _parameter_names(parameters, keywords)
        body = pipeline_call(
            name,
            arguments,
            inner.format(function=name),
            records=record.grouped,
            leading=None if leading is None else [leading.format(function=name)],
            path_objects=path_objects,
        )
        functions.append({**_operation_entry(record), "body": body})
    return functions


def _operation_entry(record):
    """The entry of the operation of one form ``record`` without its body."""
    parameters, keywords = written_parameters(record)
    return {
        "name": record.name,
        "parameters": parameters,
        "keywords": keywords,
        "returns": record.returns,
        "doc": record.doc,
        "annotations": dict(record.annotations),
        "asynchronous": record.asynchronous,
    }


def unchecked_operation(name, function, *, awaited=False):
    """The entry of the operation of one form ``name`` that checks nothing (its arguments are
    checked where its work begins) and returns the call of ``function`` with each of them by
    name, awaited for a coroutine function."""
    record = RECORDS[name]
    entry = _operation_entry(record)
    named = _by_name(_parameter_names(entry["parameters"], entry["keywords"]))
    return {**entry, "body": f"return {'await ' if awaited else ''}{function}({named})"}


def written_parameters(record):
    """The parameters of ``record`` as the generator writes them, (name, annotation, default),
    by position or keyword and then keyword-only."""
    written = {False: [], True: []}
    for parameter in record.parameters:
        written[parameter.keyword_only].append(
            (parameter.name, parameter.annotation, parameter.default)
        )
    return tuple(written[False]), tuple(written[True])


def _type_hints(function):
    """``typing.get_type_hints`` of ``function``, its annotations resolved also with the names
    its module imports for checkers only (under ``if TYPE_CHECKING:``), which are imported
    here: meant for the generator, never for a call."""
    import inspect
    import sys
    import typing

    written = inspect.unwrap(function)
    # Its public home, which a public path's name need not have loaded.
    module = sys.modules.get(written.__module__) or importlib.import_module(written.__module__)
    return typing.get_type_hints(
        function, globalns={**_checker_names(module), **written.__globals__}
    )


def _checker_names(module):
    """The names ``module`` imports under ``if TYPE_CHECKING:``, imported now."""
    import ast
    import importlib.util
    import inspect

    names = {}
    for node in ast.parse(inspect.getsource(module)).body:
        if not isinstance(node, ast.If) or ast.unparse(node.test) not in (
            "TYPE_CHECKING",
            "typing.TYPE_CHECKING",
        ):
            continue
        for statement in node.body:
            if isinstance(statement, ast.Import):
                for alias in statement.names:
                    # "import a.b" binds the package a; "import a.b as c" the module a.b.
                    imported = importlib.import_module(alias.name)
                    top = alias.name.partition(".")[0]
                    names[alias.asname or top] = (
                        imported if alias.asname else importlib.import_module(top)
                    )
            elif isinstance(statement, ast.ImportFrom):
                relative = "." * statement.level + (statement.module or "")
                source = importlib.util.resolve_name(relative, module.__package__)
                for alias in statement.names:
                    names[alias.asname or alias.name] = _imported_name(source, alias.name)
    return names


def _imported_name(module_name, name):
    """What ``from module_name import name`` binds."""
    module = importlib.import_module(module_name)
    if hasattr(module, name):
        return getattr(module, name)
    return importlib.import_module(f"{module_name}.{name}")


def _ordered_names(namespace):
    """The names a module's ``namespace`` binds, public ones first, each part alphabetical;
    names the module serves lazily are bound once first asked for: never relied on here."""
    lazy = getattr(namespace.get("__getattr__"), "lazy_names", frozenset())
    return sorted(
        (key for key in namespace if key not in lazy), key=lambda key: (key.startswith("_"), key)
    )


def _bound_name(value, namespace):
    """The public name, else the private one, that ``namespace`` binds to ``value``, or None."""
    return next((key for key in _ordered_names(namespace) if namespace[key] is value), None)


def _name_in(value, namespace):
    """The source text that names ``value`` in a module's ``namespace``: a builtin, a name
    bound to it, or an attribute of a module bound there."""
    import builtins
    import types

    if getattr(builtins, getattr(value, "__name__", ""), None) is value:
        return value.__name__
    bound = _bound_name(value, namespace)
    if bound is not None:
        return bound
    for key in _ordered_names(namespace):
        module = namespace[key]
        if isinstance(module, types.ModuleType) and getattr(module, value.__name__, None) is value:
            return f"{key}.{value.__name__}"
    from pavix._reporting.table import ErrorCode, make_error

    raise make_error(ErrorCode.annotation_without_name, namespace["__name__"], repr(value))


def _annotation_text(annotation, namespace, *, outermost=False):
    """Source text that evaluates to ``annotation`` in the module of ``namespace``."""
    import types
    import typing

    if annotation is type(None) and not outermost:
        return "None"
    origin = typing.get_origin(annotation)
    if origin is None:
        return _name_in(annotation, namespace)
    # An alias the module binds keeps its name.
    alias = _bound_name(annotation, namespace)
    if alias is not None:
        return alias
    if isinstance(annotation, types.UnionType) or origin is typing.Union:
        return " | ".join(_annotation_text(part, namespace) for part in annotation.__args__)
    parts = ", ".join(
        "..." if part is Ellipsis else _annotation_text(part, namespace)
        for part in typing.get_args(annotation)
    )
    return f"{_name_in(origin, namespace)}[{parts}]"


def _checked_annotation_text(check, accepted, namespace):
    """The annotation text of the type a parameter's check accepts, or None where the check
    says nothing. A class read only when checked is named in quotes: the public module does
    not load its module (it names it for checkers alone); a module whose annotations all stay
    strings (``from __future__ import annotations``) names it as it stands."""
    if check in ("path_mapping", "path_mapping_or_none"):
        # A mapping of paths: its keys are texts, its values any path.
        import collections.abc
        import os

        mapping = collections.abc.Mapping[str, str | os.PathLike[str]]
        return _annotation_text(mapping if check == "path_mapping" else mapping | None, namespace)
    if isinstance(accepted, str) and ":" in accepted:
        import __future__

        name = accepted.partition(":")[2]
        text = name if check == "instance" else f"{name} | None"
        return text if namespace.get("annotations") is __future__.annotations else repr(text)
    annotation = _checked_annotation(check, accepted)
    return None if annotation is None else _annotation_text(annotation, namespace)


def _checked_annotation(check, accepted):
    """The type a parameter's check accepts, or None where the check says nothing."""
    import os

    if isinstance(accepted, tuple):
        # Any of several classes (a path object): the target's own annotation stands.
        return None
    return {
        "instance": lambda: accepted,
        "instance_or_none": lambda: accepted | None,
        "integer": lambda: int,
        "path": lambda: str | os.PathLike[str],
        "path_or_none": lambda: str | os.PathLike[str] | None,
        "member": lambda: accepted | str,
    }.get(check, lambda: None)()


def _default_entry(default, namespace):
    """A row's default as a parameter default of ``pavix._operations``: a plain
    value as it is, an enumeration member or another object by the name the module binds."""
    import enum

    if default is REQUIRED:
        return _operations.REQUIRED
    if default is None or type(default) in (bool, int, float, str):
        return default
    if isinstance(default, enum.Enum):
        return _operations.Named(f"{_name_in(type(default), namespace)}.{default.name}")
    return _operations.Named(_name_in(default, namespace))


def _readings(operations):
    """The records of the forms of each reading operation of ``operations``, form by form."""
    return [
        READINGS[operation, form]
        for operation in operations
        for form in _operations.FORMS
        if (operation, form) in READINGS
    ]


def reader_functions(
    operations, body, returns, *, docs=None, first=None, annotations=None, decorators=None
):
    """The entries of the forms of each reading operation of ``operations`` (their public
    names), as scripts/generate_operations.py writes them from their records. ``body`` is the
    statement of each, formatted with the operation's "name", the "form" and "named" (every
    parameter passed on by name); ``returns`` maps a form to its annotation text; ``docs`` (a
    form's text, formatted with the upper-case "FORMAT") replaces the records' own; ``first``
    replaces the first parameter, ``annotations`` the annotation texts by name, and
    ``decorators`` maps a form to the name of the decorator of its function."""
    functions = []
    for record in _readings(operations):
        parameters, keywords = written_parameters(record)
        if first is not None:
            parameters = (first, *parameters[1:])
        doc = record.doc
        if docs is not None:
            doc = docs[record.form].format(FORMAT=record.operation.upper())
        named = _by_name(_parameter_names(parameters, keywords))
        functions.append(
            {
                "name": record.name,
                "parameters": parameters,
                "keywords": keywords,
                "returns": returns[record.form],
                "doc": doc,
                "body": body.format(name=record.operation, form=record.form, named=named),
                "annotations": annotations,
                "decorator": (decorators or {}).get(record.form),
            }
        )
    return functions


# ---- regeneration --------------------------------------------------------------------------


def regeneration_signatures(rows, *, prefix="regen_"):
    """The blocking entry ``<prefix><name>`` and its awaitable twin ``<prefix><name>_async``
    of each row of ``rows`` (``pavix._operations.REGENERATORS``), as entries of
    scripts/generate_operations.py without their body: the twin is an ``async def``."""
    return [
        {
            "name": prefix + row["name"] + ("_async" if awaitable else ""),
            "parameters": row["parameters"],
            "keywords": row["options"],
            "returns": "Any" if row["office"] else "None",
            "doc": None,
            "annotations": row["annotations"],
            "asynchronous": awaitable,
        }
        for row in rows
        for awaitable in (False, True)
    ]


def regeneration_entries(rows, *, prefix="regen_"):
    """``regeneration_signatures`` of ``rows``, each of which names its body: the entry runs it
    through the module's ``_regenerate`` or ``_regenerate_async`` with the entry's name and
    every argument by name. A row with records has its own entries (``pavix._writing``)."""
    functions = regeneration_signatures(rows, prefix=prefix)
    twins = [row for row in rows for _form in ("", "_async")]
    for function, row in zip(functions, twins, strict=True):
        if row["records"]:
            raise ValueError(f"{row['name']}: a regeneration entry with records")
        runner = "_regenerate_async" if function["asynchronous"] else "_regenerate"
        named = _by_name(_parameter_names(function["parameters"], function["keywords"]))
        call = f"{runner}({row['body']}, {prefix + row['name']!r}, {named})"
        function["body"] = ("await " if function["asynchronous"] else "") + call
    return functions


# ---- Office operations -------------------------------------------------------------------


def office_export_functions(body, *, returns, annotations=None):
    """The export function of ``pavix.office`` of each write record of an Office package and
    its asynchronous twin (an ``async def``), as entries of scripts/generate_operations.py: each
    takes the output as ``output`` after the document and the source package by keyword, and
    says what the record's function says. ``body`` is the statement of each, formatted with the
    record's "name" (its format), the function's "exporter" name, and "form" and "await"
    ("_async" and "await " in the twin, empty in the blocking form); ``returns`` is the
    annotation text, ``annotations`` replace the records' by parameter name."""
    functions = []
    for record in WRITINGS.values():
        if not (record.office and record.form.startswith("export")):
            continue
        coroutine = record.form.endswith("_async")
        (document, _path, source), keywords = written_parameters(record)
        functions.append(
            {
                "name": record.name,
                "parameters": (document, _operations.OFFICE_OUTPUT),
                "keywords": (source, *keywords),
                "returns": returns,
                "doc": record.doc,
                "body": body.format(
                    name=record.operation,
                    exporter=record.name,
                    form="_async" * coroutine,
                    **{"await": "await " * coroutine},
                ),
                "annotations": annotations,
                "asynchronous": coroutine,
            }
        )
    return functions


# ---- methods of the translation memory ----------------------------------------------------


def memory_methods(rows, body, *, blocking_twins):
    """The operations of ``rows`` (``pavix._operations.MEMORY_READS`` and the like) as entries
    of methods (scripts/generate_operations.py writes them into the class). ``body`` is the
    statement of each, or a list of them (formatted with the row's "name", "entry", "named",
    every argument passed on by name, and "checked", every argument but ``self`` by
    position); with ``blocking_twins`` it
    returns an awaitable of the row's "returns", and a twin ``<name>_sync`` runs it to its end
    through the module's ``_run_blocking``, which makes the awaitable only once the call may
    block, passing every argument on by name (positional parameters by position). The row's
    "docs" are the two forms' documentation."""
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
                "body": [
                    statement.format(
                        name=row["name"],
                        entry=row["entry"],
                        named=_by_name(_parameter_names(row["parameters"], row["keywords"])),
                        checked=", ".join(_parameter_names(row["parameters"], row["keywords"])),
                    )
                    for statement in ((body,) if isinstance(body, str) else body)
                ],
            }
        )
        if not blocking_twins:
            continue
        passed = [name for name, *_ in row["parameters"] if name != "self"]
        passed += [f"{name}={name}" for name, *_ in row["keywords"]]
        arguments = ", ".join(passed)
        functions.append(
            {
                "name": row["name"] + "_sync",
                "parameters": row["parameters"],
                "keywords": row["keywords"],
                "returns": returns,
                "doc": row["docs"][1],
                "body": f"return _run_blocking(self, lambda: self.{row['name']}({arguments}))",
            }
        )
    return functions


# The lines of a case of a written ``match`` in a module-level function: the case is one
# statement of the function's body, its later lines indented as they stand in the file.
_BRANCH = " " * 12


def match_case(names, lines):
    """The case of a written ``match`` taking any of ``names`` and running ``lines``."""
    pattern = " | ".join(repr(name) for name in names)
    return "\n".join([f"    case {pattern}:", *(_BRANCH + line for line in lines)])


def _default_text(default):
    """A row's default as source: a ``Named`` one as its name, any other by its ``repr``."""
    return str(default) if isinstance(default, _operations.Named) else repr(default)


def _named_imports(defaults):
    """The imports of the enumerations the ``Named`` defaults among ``defaults`` name, from
    where their records say they live (below the public paths, which a reader must not
    import)."""
    owners = sorted(
        {
            str(default).partition(".")[0]
            for default in defaults
            if isinstance(default, _operations.Named)
        }
    )
    homes = [ENUMERATIONS[owner].home.partition(":") for owner in owners]
    return [f"from {module} import {name}" for module, _, name in homes]


def _reading_defaults(record):
    """The arguments the unchecked function of the reading form ``record`` takes besides its
    path and its projection record, at the record's defaults (name: value); the tabular
    options as their record's fields, under ``options``."""
    defaults = {
        parameter.name: parameter.default
        for parameter in record.parameters[1:]
        if parameter.name not in _operations.PROJECTION_FIELDS
    }
    if "options" in record.grouped:
        defaults["options"] = {
            field.name: defaults.pop(field.name, field.default)
            for field in RECORDS["build_import_options"].parameters
        }
    return defaults


def _argument_text(value):
    """A default of ``_reading_defaults`` as source: the tabular record by the name the
    record's lines give it."""
    return "options" if isinstance(value, dict) else _default_text(value)


def reading_records():
    """The entry of ``_format_reading`` of ``pavix.importers._dispatch``: for each reading row
    read in every form (by the row's name, as format detection spells it), its three unchecked
    functions imported by name from the format's ``importing`` module, and the arguments each
    takes at the row's defaults, written out here; None for another name."""
    body = ["match format_name.lower():"]
    for operation in dict.fromkeys(record.operation for record in READINGS.values()):
        records = {form: READINGS.get((operation, form)) for form in _operations.FORMS}
        if operation == "file" or None in records.values():
            continue
        bodies = {form: record.body.partition(":") for form, record in records.items()}
        functions = {form: name for form, (_module, _, name) in bodies.items()}
        forms = {form: _reading_defaults(record) for form, record in records.items()}
        named = [value for defaults in forms.values() for value in defaults.values()]
        [module] = {module for module, _, _name in bodies.values()}
        imports = [f"from {module} import {', '.join(sorted(functions.values()))}"]
        imports += _named_imports(named)
        grouped = "options" in records["import"].grouped
        if grouped:
            imports.append("from pavix._formats._shared.tabular import import_options")
        lines = sorted(imports)
        if grouped:
            # One record for the three forms: the tabular options are frozen.
            fields = forms["import"]["options"].items()
            given = ", ".join(f"{name}={_default_text(field)}" for name, field in fields)
            lines.append(f"options = import_options({given})")
        lines += ["return FormatReading(", "    functions={"]
        lines += [f"        {form!r}: {function}," for form, function in functions.items()]
        lines += ["    },", "    defaults={"]
        for form, defaults in forms.items():
            lines.append(f"        {form!r}: {{")
            lines += [
                f"            {name!r}: {_argument_text(value)},"
                for name, value in defaults.items()
            ]
            lines.append("        },")
        lines += ["    },", ")"]
        body.append(match_case([operation], lines))
    body.append("return None")
    return [
        {
            "name": "_format_reading",
            "parameters": (_operations.param("format_name", "str"),),
            "keywords": (),
            "returns": "FormatReading | None",
            "doc": "The reading record of the format detected as ``format_name``, or None.",
            "body": body,
        }
    ]


def reading_homes():
    """The entry of the table of ``pavix.importers``: each form of each reading operation, the
    operations with several target languages among them, by its name, where it lives
    ("module:name"): the module of its body (the ``importing`` module of its format package, or
    the package's dispatch for the detected read)."""
    homes = {
        record.name: f"{record.body.partition(':')[0]}:{record.name}"
        for record in READINGS.values()
    }
    return [{"name": "_READING", "table": dict(sorted(homes.items()))}]
