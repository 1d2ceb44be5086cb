"""Builders of the hop every public writing function makes (``pavix.parse.write``, its
``async_`` and ``regen``): the written function checks each argument once, through the native
checker its module makes from the rows' check column (``pavix._writing.arguments.checkers``),
then calls by name the unchecked function of ``pavix._writing.unchecked`` that does the work,
which calls the format's body by name in turn. Only scripts/generate_operations.py uses them."""

import made_functions

from pavix import _operations

__all__ = [
    "checked_regenerations",
    "checked_writers",
    "document_outputs",
    "exporter_regenerations",
    "unchecked_functions",
]

# The record builders a regeneration row names, and the functions that make the same record
# of keywords checked already.
_UNCHECKED_RECORDS = {
    "pavix.tabular.build_import_options": "pavix._formats._shared.tabular:import_options",
}


def _names(row):
    return [name for name, *_ in (*row["parameters"], *row["options"])]


def _by_name(names, **replaced):
    return ", ".join(f"{name}={replaced.get(name, name)}" for name in names)


def _converts(check):
    """Whether a row's check hands on another value than it was given (a path-like's text, an
    enumeration's member), as the native checker says of its check."""
    from pavix.pavixcore import api

    from pavix._writing.arguments import native_check

    if isinstance(check, tuple):  # ("member" or "member_or_text", enumeration)
        return check[0] == "member"
    return api.CHECKS[native_check(check)[0]]


def _checked_body(checker, inner, row, *, returns, checks="_checks", bound=None, before=()):
    """The check (``checks.<checker>``), then the call of ``inner``: a function whose row
    converts a value passes on what the checker handed back, any other what it was given. The
    parameter ``bound`` is not checked; ``before`` are statements between the two."""
    names = _names(row)
    checked = ", ".join(name for name in names if name != bound)
    check = f"{checks}.{checker}({checked})"
    if any(_converts(p[3]) for p in (*row["parameters"], *row["options"]) if p[0] != bound):
        check = f"({checked},) = {check}"
    call = ("return " if returns else "") + f"_unchecked.{inner}({_by_name(names)})"
    return [check, *before, call]


def _writer_inner(row):
    return "write_" + row["exporter"].removeprefix("export_")


def checked_writers(rows, *, awaitable, office_annotations=None):
    """The public write functions of ``rows`` (``pavix._operations.WRITERS``), each the
    module's check (``_checks.<name>``) and one call of its unchecked writer (``_unchecked``),
    with the signatures ``made_functions.writer_functions`` gives them."""
    functions = made_functions.writer_functions(
        rows, awaitable=awaitable, office_annotations=office_annotations
    )
    for function, row in zip(functions, rows, strict=True):
        inner = _writer_inner(row) + ("_async" if awaitable else "")
        function["body"] = _checked_body(
            row["name"], inner, row, returns=awaitable or row["office"]
        )
    return functions


def checked_regenerations(rows, aliases):
    """The public regeneration functions of ``rows`` (``pavix._operations.REGENERATORS``) and
    their ``aliases``, with the signatures ``made_functions.regeneration_forwarders`` gives them:
    each the module's check and one call of its unchecked regeneration."""
    by_name = {row["name"]: row for row in rows}
    named = [(row["name"], row) for row in rows]
    named += [(alias, by_name[target]) for alias, target, _doc in aliases]
    functions = made_functions.regeneration_forwarders(rows, aliases)
    twins = [(name + suffix, row) for name, row in named for suffix in ("", "_async")]
    for function, (name, row) in zip(functions, twins, strict=True):
        assert function["name"] == name
        suffix = "_async" if name.endswith("_async") else ""
        function["body"] = _checked_body(
            name,
            "regen_" + row["name"] + suffix,
            row,
            returns=bool(suffix) or row["office"],
        )
    return functions


def exporter_regenerations(rows):
    """The regenerations of ``pavix.exporters.regen`` (``regen_<name>`` and its awaitable twin,
    one pair per row of ``rows``, ``pavix._operations.REGENERATORS``), with the signatures
    ``made_functions.regeneration_signatures`` gives them: each the module's check
    (``_checks.<name>``, ``_checks.<name>_async``) and one call of its unchecked regeneration;
    the twin, marked by ``_coroutine_function``, checks at the call and returns the awaitable."""
    functions = made_functions.regeneration_signatures(rows)
    twins = [row for row in rows for _form in ("", "_async")]
    for function, row in zip(functions, twins, strict=True):
        suffix = "_async" if function["asynchronous"] else ""
        function["body"] = _checked_body(
            row["name"] + suffix,
            "regen_" + row["name"] + suffix,
            row,
            returns=bool(suffix) or row["office"],
        )
        if suffix:
            function["asynchronous"] = False
            function["decorator"] = "_coroutine_function"
    return functions


def _parameters(names):
    return tuple(_operations.param(name, None) for name in names)


def _function(name, names, doc, body):
    # The imports first, one line a module, in the order ruff's import sorting keeps.
    imported = {}
    for line in body:
        if line.startswith("from "):
            module, _, imported_name = line.removeprefix("from ").partition(" import ")
            imported.setdefault(module, []).append(imported_name)
    imports = [
        f"from {module} import {', '.join(sorted(imported[module]))}" for module in sorted(imported)
    ]
    body = [*imports, *(line for line in body if not line.startswith("from "))]
    # Every parameter without a default, and callers name each argument.
    return {
        "name": name,
        "parameters": _parameters(names),
        "keywords": (),
        "returns": None,
        "doc": doc,
        "body": body,
    }


def _split(path):
    module, _, name = path.replace(":", ".").rpartition(".")
    return module, name


def _writer_functions(row):
    names = _names(row)
    exporter = row["exporter"]
    inner = _writer_inner(row)
    if row["office"]:
        file_format = row["name"]
        source = "source_" + file_format
        given = _by_name([name for name in names if name not in ("document", "filepath", source)])
        leading = (
            f'document=document, output=filepath, file_format="{file_format}", '
            f"source_document={source}"
        )
        backend = "pavix._formats._shared.office.backend"
        blocking = [
            f"from {backend} import _BACKEND",
            f"return _BACKEND.reinsert_unchecked({leading}, {given})",
        ]
        awaitable = [
            f"from {backend} import _reinsert_unchecked_async",
            f"return _reinsert_unchecked_async("
            f"{leading.replace('source_document=', 'source=')}, {given})",
        ]
        doc = f"``write.{row['name']}`` of arguments checked already."
        return [
            _function(inner, names, doc, blocking),
            _function(
                inner + "_async", names, doc.replace("``write.", "``write.async_."), awaitable
            ),
        ]
    exports = row["exports"] or {}
    package = exports.get("package") or exporter.removeprefix("export_")
    writer = f"pavix._formats.{package}.writer"
    body = exports.get("body", "_export")
    arguments = names
    imports = [f"from {writer} import {body}"]
    refusals = []
    if exports.get("refuse"):
        refuse, refused = exports["refuse"]
        imports.append(f"from {writer} import {refuse}")
        refusals.append(f"{refuse}({_by_name(refused)})")
    replaced = {}
    if set(_operations.SHEET_EXPORT_FIELDS) <= set(names):
        imports.append("from pavix._formats._shared.tabular import export_options")
        sheet = _by_name(_operations.SHEET_EXPORT_FIELDS)
        arguments = [name for name in names if name not in _operations.SHEET_EXPORT_FIELDS]
        arguments.insert(2, "options")
        replaced["options"] = f"export_options({sheet})"
    given = _by_name(arguments, **replaced)
    if row in _operations.WRITERS:
        doc = f"``write.{row['name']}`` of arguments checked already."
        twin_doc = doc.replace("``write.", "``write.async_.")
    else:
        doc = f"``exporters.{exporter}`` of arguments checked already."
        twin_doc = doc.replace(f"{exporter}``", f"{exporter}_async``")
    functions = [
        _function(inner, names, doc, [*imports, *refusals, f"{body}({given}, cancellation=None)"])
    ]
    if row in _operations.WRITERS or exports["async_doc"] is not None:
        awaited = [
            *imports,
            "from pavix._formats._shared.exporting import on_worker",
            *refusals,
            f"return on_worker({body}, {given})",
        ]
        functions.append(_function(inner + "_async", names, twin_doc, awaited))
    return functions


def _regeneration_functions(row):
    names = _names(row)
    name = "regen_" + row["name"]
    doc = f"``write.regen.{row['name']}`` of arguments checked already."
    shared = "pavix._formats._shared"
    if row["office"]:
        file_format = row["name"]
        given = _by_name([n for n in names if n not in REGENERATED_NAMES])
        if "options" not in names:
            given = given.replace("resolve_placeholders=", "options=None, resolve_placeholders=")
        refusal = f'_unplaced_refusal("{file_format.upper()}", original_filepath)'
        leading = f'document=document, output=output_path, file_format="{file_format}"'
        return [
            _function(
                name,
                names,
                doc,
                [
                    f"from {shared}.office.backend import _BACKEND",
                    f"from {shared}.regeneration import _unplaced_refusal",
                    f"return _BACKEND.reinsert_unchecked({leading}, "
                    f"source_document=original_filepath, {given}, _refuse_unplaced={refusal})",
                ],
            ),
            _function(
                name + "_async",
                names,
                doc.replace(f".{file_format}``", f".{file_format}_async``"),
                [
                    f"from {shared}.office.backend import _reinsert_unchecked_async",
                    f"from {shared}.regeneration import _unplaced_refusal",
                    f"return _reinsert_unchecked_async({leading}, source=original_filepath, "
                    f"{given}, refuse_unplaced={refusal})",
                ],
            ),
        ]
    if row["exporter"] is not None:
        exporter, source = row["exporter"]
        writer = f"pavix._formats.{exporter.removeprefix('export_')}.writer"
        rest = _by_name([n for n in names if n not in REGENERATED_NAMES])
        given = f"document=document, filepath=output_path, {source}=original_filepath, {rest}"
        return [
            _function(
                name,
                names,
                doc,
                [f"from {writer} import _export", f"_export({given}, cancellation=None)"],
            ),
            _function(
                name + "_async",
                names,
                doc.replace("``", "_async``", 2).replace("_async``", "``", 1),
                [
                    f"from {writer} import _export",
                    f"from {shared}.exporting import on_worker",
                    f"return on_worker(_export, {given})",
                ],
            ),
        ]
    body_module, body = _split(row["body"])
    imports = [f"from {body_module} import {body}"]
    arguments = list(names)
    replaced = {}
    for keyword, (builder, fields) in row["records"].items():
        record_module, record = _split(_UNCHECKED_RECORDS[builder])
        imports.append(f"from {record_module} import {record}")
        position = arguments.index(fields[0])
        arguments = [n for n in arguments if n not in fields]
        arguments.insert(position, keyword)
        replaced[keyword] = made_functions.tabular_record(record, fields)
    given = _by_name(arguments, **replaced)
    refuse = (
        f"refuse_output_over_original({name!r}, original_filepath=original_filepath, "
        "output_path=output_path)"
    )
    return [
        _function(
            name,
            names,
            doc,
            [
                *imports,
                f"from {shared}.regeneration import refuse_output_over_original",
                refuse,
                f"{body}({given}, cancellation=None)",
            ],
        ),
        _function(
            name + "_async",
            names,
            doc.replace(f".{row['name']}``", f".{row['name']}_async``"),
            [
                *imports,
                f"from {shared}.regeneration import refuse_output_over_original",
                f"from {shared}.regeneration import regenerate_on_worker",
                refuse,
                f"return regenerate_on_worker({body}, {given})",
            ],
        ),
    ]


REGENERATED_NAMES = ("document", "original_filepath", "output_path")


# The formats a document's export offers to the native writer first.
_NATIVE_FIRST = ("tmx", "xliff")


def document_outputs():
    """The functions of ``pavix._writing.document_outputs`` a document's ``export`` and
    ``regen`` methods call (``export_<name>`` and ``regen_<name>``, one per write and
    regeneration function), each with the document first and every argument of the method:
    the module's check of the method's arguments (``_export_checks``, ``_regen_checks``),
    then the unchecked writer's call by name; TMX and XLIFF are offered to the native writer
    first when they resolve placeholders."""
    functions = []
    for row in _operations.WRITERS:
        before = ()
        if row["name"] in _NATIVE_FIRST:
            grouped = "group_by_resource" if row["name"] == "xliff" else "False"
            before = (
                f"if resolve_placeholders and _native_export(document, filepath, "
                f"{row['name']!r}, {grouped}) is not None:",
                "    return None",
            )
        body = _checked_body(
            row["name"],
            _writer_inner(row),
            row,
            returns=row["office"],
            checks="_export_checks",
            bound="document",
            before=before,
        )
        doc = f"``document.export.{row['name']}`` of the bound ``document``."
        functions.append(_function("export_" + row["name"], _names(row), doc, body))
    by_name = {row["name"]: row for row in _operations.REGENERATORS}
    named = [(row["name"], row) for row in _operations.REGENERATORS]
    named += [(alias, by_name[target]) for alias, target, _ in _operations.REGENERATOR_ALIASES]
    for name, row in named:
        body = _checked_body(
            name,
            "regen_" + row["name"],
            row,
            returns=True,
            checks="_regen_checks",
            bound="document",
        )
        doc = f"``document.regen.{name}`` of the bound ``document``."
        functions.append(_function("regen_" + name, _names(row), doc, body))
    return functions


def unchecked_functions():
    """The unchecked writers (``write_<format>`` and ``write_<format>_async``, one pair per
    exporter of ``pavix._operations.WRITERS`` and per exporter of ``NAMESPACE_WRITERS`` and
    ``FROM_JSON``, the twin where it has one) and regenerations
    (``regen_<name>`` and ``regen_<name>_async``, one pair per row of ``REGENERATORS``) of
    ``pavix._writing.unchecked``: each takes its arguments by name, checked already, and
    calls the format's body by name (the awaitable forms return its run on a worker)."""
    functions, seen = [], set()
    for row in _operations.WRITERS:
        if row["exporter"] in seen:
            continue
        seen.add(row["exporter"])
        functions += _writer_functions(row)
    for row in (*_operations.NAMESPACE_WRITERS, *_operations.FROM_JSON):
        functions += _writer_functions(row)
    for row in _operations.REGENERATORS:
        functions += _regeneration_functions(row)
    return functions
