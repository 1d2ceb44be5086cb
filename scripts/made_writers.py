"""Builders of the public writing functions scripts/generate_operations.py writes from the
writer and regeneration rows of ``pavix._operations`` (``pavix.parse.write``, its ``async_``
and ``regen``, ``pavix.exporters.regen``, a document's ``export`` and ``regen`` methods; the
exporters' forms through scripts/made_exporters.py). Each written function checks every
argument once, through the native checker its module makes from the rows' check column
(``pavix._formats._shared.writing_checks.checkers``), then calls the body of its format by
name in its ``pavix._formats`` package, every argument by name: what a row declares beyond that (an
options record made of the arguments, an output refused at the call, the run on a worker of
an awaitable form) is written into the function. Only scripts/generate_operations.py uses
them."""

import made_functions

from pavix import _operations

__all__ = [
    "checked_regenerations",
    "checked_writers",
    "document_outputs",
    "exporter_regenerations",
    "regeneration_body",
    "writer_body",
    "writer_module",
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

    from pavix._formats._shared.writing_checks import native_check

    if isinstance(check, tuple):  # ("member" or "member_or_text", enumeration)
        return check[0] == "member"
    return api.CHECKS[native_check(check)[0]]


def checked_body(checker, body, row, *, checks="_checks", bound=None, before=(), home=None):
    """The check (``checks.<checker>``), then ``body`` (``writer_body`` or
    ``regeneration_body``; its imports first, none of ``home``, the module written into): a
    function whose row converts a value passes on what the checker handed back, any other
    what it was given. The parameter ``bound`` is not checked; ``before`` are statements
    between the check and the body."""
    names = _names(row)
    checked = ", ".join(name for name in names if name != bound)
    check = f"{checks}.{checker}({checked})"
    if any(_converts(p[3]) for p in (*row["parameters"], *row["options"]) if p[0] != bound):
        check = f"({checked},) = {check}"
    return [check, *before, *_statements(body, home=home)]


def checked_writers(rows, *, awaitable, office_annotations=None):
    """The public write functions of ``rows`` (``pavix._operations.WRITERS``), each the
    module's check (``_checks.<name>``) and its format's body (``writer_body``), with the
    signatures ``made_functions.writer_functions`` gives them."""
    functions = made_functions.writer_functions(
        rows, awaitable=awaitable, office_annotations=office_annotations
    )
    for function, row in zip(functions, rows, strict=True):
        function["body"] = checked_body(row["name"], writer_body(row, awaitable=awaitable), row)
    return functions


def checked_regenerations(rows, aliases):
    """The public regeneration functions of ``rows`` (``pavix._operations.REGENERATORS``) and
    their ``aliases``, with the signatures ``made_functions.regeneration_forwarders`` gives them:
    each the module's check and its format's body (``regeneration_body``)."""
    by_name = {row["name"]: row for row in rows}
    named = [(row["name"], row) for row in rows]
    named += [(alias, by_name[target]) for alias, target, _doc in aliases]
    functions = made_functions.regeneration_forwarders(rows, aliases)
    twins = [(name + suffix, row) for name, row in named for suffix in ("", "_async")]
    for function, (name, row) in zip(functions, twins, strict=True):
        assert function["name"] == name
        awaitable = name.endswith("_async")
        function["body"] = checked_body(name, regeneration_body(row, awaitable=awaitable), row)
    return functions


def exporter_regenerations(rows):
    """The regenerations of ``pavix.exporters.regen`` (``regen_<name>`` and its awaitable twin,
    one pair per row of ``rows``, ``pavix._operations.REGENERATORS``), with the signatures
    ``made_functions.regeneration_signatures`` gives them: each the module's check
    (``_checks.<name>``, ``_checks.<name>_async``) and its format's body; the twin, marked by
    ``_coroutine_function``, checks at the call and returns the awaitable."""
    functions = made_functions.regeneration_signatures(rows)
    twins = [row for row in rows for _form in ("", "_async")]
    for function, row in zip(functions, twins, strict=True):
        awaitable = function["asynchronous"]
        function["body"] = checked_body(
            row["name"] + ("_async" if awaitable else ""),
            regeneration_body(row, awaitable=awaitable),
            row,
        )
        if awaitable:
            function["asynchronous"] = False
            function["decorator"] = "_coroutine_function"
    return functions


def _statements(body, *, home=None):
    """``body`` (lines, the imports among them) as a function's statements: the imports first,
    one line a module in the order ruff's import sorting keeps (none of ``home``, the module
    the function is written into), then the rest."""
    imported = {}
    for line in body:
        if line.startswith("from "):
            module, _, imported_name = line.removeprefix("from ").partition(" import ")
            imported.setdefault(module, []).append(imported_name)
    imports = [
        f"from {module} import {', '.join(sorted(imported[module]))}"
        for module in sorted(imported)
        if module != home
    ]
    return [*imports, *(line for line in body if not line.startswith("from "))]


def _split(path):
    module, _, name = path.replace(":", ".").rpartition(".")
    return module, name


def writer_module(row):
    """The module of a writer row's body: its format package's ``writer``."""
    exports = row["exports"] or {}
    package = exports.get("package") or row["exporter"].removeprefix("export_")
    return f"pavix._formats.{package}.writer"


def _office_writer_body(row, *, awaitable):
    names = _names(row)
    file_format = row["name"]
    source = "source_" + file_format
    given = _by_name([name for name in names if name not in ("document", "filepath", source)])
    backend = "pavix._formats._shared.office.backend"
    leading = f'document=document, output=filepath, file_format="{file_format}"'
    if awaitable:
        return [
            f"from {backend} import _reinsert_unchecked_async",
            f"return _reinsert_unchecked_async({leading}, source={source}, {given})",
        ]
    return [
        f"from {backend} import _BACKEND",
        f"return _BACKEND.reinsert_unchecked({leading}, source_document={source}, {given})",
    ]


def writer_body(row, *, awaitable):
    """What a write function of ``row`` does once it has checked its arguments: the body of
    its format (``pavix._formats.<format>.writer``, the Office facade for DOCX and PPTX)
    called by name, every argument by name, on a cancellable worker for ``awaitable`` (whose
    run the function returns); the sheet layout options made into their record, and what the
    row's ``refuse`` refuses at the call refused first. The imports, inside the function,
    come first: loading a public module loads no writer."""
    if row["office"]:
        return _office_writer_body(row, awaitable=awaitable)
    names = _names(row)
    exports = row["exports"] or {}
    writer = writer_module(row)
    body = exports.get("body", "_export")
    lines = [f"from {writer} import {body}"]
    if exports.get("refuse"):
        refuse, refused = exports["refuse"]
        lines += [f"from {writer} import {refuse}", f"{refuse}({_by_name(refused)})"]
    arguments, replaced = names, {}
    if set(_operations.SHEET_EXPORT_FIELDS) <= set(names):
        lines.append("from pavix._formats._shared.tabular import export_options")
        sheet = _by_name(_operations.SHEET_EXPORT_FIELDS)
        arguments = [name for name in names if name not in _operations.SHEET_EXPORT_FIELDS]
        arguments.insert(2, "options")
        replaced["options"] = f"export_options({sheet})"
    given = _by_name(arguments, **replaced)
    if awaitable:
        lines += [
            "from pavix._formats._shared.exporting import on_worker",
            f"return on_worker({body}, {given})",
        ]
    else:
        lines.append(f"{body}({given}, cancellation=None)")
    return lines


def _office_regeneration_body(row, *, awaitable):
    names = _names(row)
    shared = "pavix._formats._shared"
    file_format = row["name"]
    given = _by_name([n for n in names if n not in REGENERATED_NAMES])
    if "options" not in names:
        given = given.replace("resolve_placeholders=", "options=None, resolve_placeholders=")
    refusal = f'_unplaced_refusal("{file_format.upper()}", original_filepath)'
    leading = f'document=document, output=output_path, file_format="{file_format}"'
    if awaitable:
        return [
            f"from {shared}.office.backend import _reinsert_unchecked_async",
            f"from {shared}.regeneration import _unplaced_refusal",
            f"return _reinsert_unchecked_async({leading}, source=original_filepath, "
            f"{given}, refuse_unplaced={refusal})",
        ]
    return [
        f"from {shared}.office.backend import _BACKEND",
        f"from {shared}.regeneration import _unplaced_refusal",
        f"return _BACKEND.reinsert_unchecked({leading}, "
        f"source_document=original_filepath, {given}, _refuse_unplaced={refusal})",
    ]


def regeneration_body(row, *, awaitable):
    """What a regeneration of ``row`` does once it has checked its arguments: an output that
    is the original refused at the call, then the body of its format (its row's ``body``,
    the exporter of HTML and IDML with the original as its source, the Office facade's
    reinsertion for DOCX and PPTX) called by name, on a cancellable worker for ``awaitable``;
    the tabular import options made into their record."""
    names = _names(row)
    shared = "pavix._formats._shared"
    if row["office"]:
        return _office_regeneration_body(row, awaitable=awaitable)
    if row["exporter"] is not None:
        exporter, source = row["exporter"]
        writer = f"pavix._formats.{exporter.removeprefix('export_')}.writer"
        rest = _by_name([n for n in names if n not in REGENERATED_NAMES])
        given = f"document=document, filepath=output_path, {source}=original_filepath, {rest}"
        if awaitable:
            return [
                f"from {writer} import _export",
                f"from {shared}.exporting import on_worker",
                f"return on_worker(_export, {given})",
            ]
        return [f"from {writer} import _export", f"_export({given}, cancellation=None)"]
    body_module, body = _split(row["body"])
    lines = [f"from {body_module} import {body}"]
    arguments = list(names)
    replaced = {}
    for keyword, (builder, fields) in row["records"].items():
        record_module, record = _split(_UNCHECKED_RECORDS[builder])
        lines.append(f"from {record_module} import {record}")
        position = arguments.index(fields[0])
        arguments = [n for n in arguments if n not in fields]
        arguments.insert(position, keyword)
        replaced[keyword] = made_functions.tabular_record(record, fields)
    given = _by_name(arguments, **replaced)
    lines += [
        f"from {shared}.regeneration import refuse_output_over_original",
        f"refuse_output_over_original({'regen_' + row['name']!r}, "
        "original_filepath=original_filepath, output_path=output_path)",
    ]
    if awaitable:
        lines += [
            f"from {shared}.regeneration import regenerate_on_worker",
            f"return regenerate_on_worker({body}, {given})",
        ]
    else:
        lines.append(f"{body}({given}, cancellation=None)")
    return lines


REGENERATED_NAMES = ("document", "original_filepath", "output_path")


# The formats a document's export offers to the native writer first.
_NATIVE_FIRST = ("tmx", "xliff")


def _function(name, names, doc, body):
    # Every parameter without a default, and callers name each argument.
    return {
        "name": name,
        "parameters": tuple(_operations.param(name, None) for name in names),
        "keywords": (),
        "returns": None,
        "doc": doc,
        "body": body,
    }


def document_outputs():
    """The functions of ``pavix._writing.document_outputs`` a document's ``export`` and
    ``regen`` methods call (``export_<name>`` and ``regen_<name>``, one per write and
    regeneration function), each with the document first and every argument of the method:
    the module's check of the method's arguments (``_export_checks``, ``_regen_checks``),
    then the format's body, as the public function of the same name does; TMX and XLIFF are
    offered to the native writer first when they resolve placeholders."""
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
        body = checked_body(
            row["name"],
            writer_body(row, awaitable=False),
            row,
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
        body = checked_body(
            name,
            regeneration_body(row, awaitable=False),
            row,
            checks="_regen_checks",
            bound="document",
        )
        doc = f"``document.regen.{name}`` of the bound ``document``."
        functions.append(_function("regen_" + name, _names(row), doc, body))
    return functions
