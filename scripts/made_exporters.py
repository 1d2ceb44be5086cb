"""Builders of the exporters scripts/generate_operations.py writes from the writer rows of
``pavix._operations``: each writer module's ``export_<format>`` and its asynchronous twin,
and the namespaces ``write``, ``async_`` and ``from_json`` of ``pavix.exporters``. A
parameter is written once, in its row; the package never imports this module."""

import made_functions
import made_writers

from pavix import _operations

__all__ = ["exporter_entries", "namespace_entries", "office_exporter_entries"]

_ROWS = (*_operations.WRITERS, *_operations.NAMESPACE_WRITERS, *_operations.FROM_JSON)


def _exporting_row(exporter):
    return next(row for row in _ROWS if row["exporter"] == exporter and row["exports"])


def exporter_entries(*exporters):
    """The entries (as scripts/generate_operations.py writes them into a writer module) of
    each exporter named in ``exporters`` and, where its row says what it does, of its
    asynchronous twin, marked by ``_coroutine_function``; the module gives the functions their
    public home. Both forms check once by the row's check column (the module's
    ``_checks.<format>`` and ``_checks.<format>_async`` of ``export_<format>``,
    ``pavix._formats._shared.writing_checks.exporter_checkers``) and call the body of the
    module they are written into by name (``made_writers.writer_body``)."""
    functions = []
    for exporter in exporters:
        row = _exporting_row(exporter)
        exports = row["exports"]
        checker = exporter.removeprefix("export_")
        home = made_writers.writer_module(row)
        blocking = made_writers.checked_body(
            checker, made_writers.writer_body(row, awaitable=False), row, home=home
        )
        awaitable = made_writers.checked_body(
            checker + "_async", made_writers.writer_body(row, awaitable=True), row, home=home
        )
        form = {
            "parameters": row["parameters"],
            "keywords": row["options"],
            "annotations": exports["annotations"],
        }
        functions.append(
            {
                **form,
                "name": exporter,
                "returns": "None",
                "doc": exports["doc"],
                "body": blocking,
            }
        )
        if exports["async_doc"] is not None:
            functions.append(
                {
                    **form,
                    "name": exporter + "_async",
                    "returns": "Any",
                    "doc": exports["async_doc"],
                    "body": awaitable,
                    "decorator": "_coroutine_function",
                }
            )
    return functions


def office_exporter_entries(name, *, annotations):
    """``export_<name>`` and ``export_<name>_async`` of the Office writer row ``name``, with
    the signatures ``made_functions.office_export_functions`` gives the exporters (the
    annotation texts ``annotations`` replace the row's): the writer module's check
    (``_checks.<name>``, ``pavix._formats._shared.writing_checks.exporter_checkers``), then the
    Office facade's reinsertion by name, whose result each returns; the twin, marked by
    ``_coroutine_function``, checks at the call and returns the awaitable."""
    [row] = [row for row in _operations.OFFICE_WRITERS if row["name"] == name]
    functions = made_functions.office_export_functions(
        [row], "", facade=False, returns="OfficeExportResult", annotations=annotations
    )
    for function in functions:
        awaitable = function["asynchronous"]
        function["body"] = made_writers.checked_body(
            name + ("_async" if awaitable else ""),
            made_writers.writer_body(row, awaitable=awaitable),
            row,
        )
        if awaitable:
            function["asynchronous"] = False
            function["decorator"] = "_coroutine_function"
    return functions


def _member(row, exporter, *, awaitable):
    """A namespace member of a row without checks of its own: one call of ``exporter``
    (looked up in the module when called), every argument by name; the exporter checks them."""
    call = f"{exporter}({made_writers._by_name(made_writers._names(row))})"
    return {
        "parameters": row["parameters"],
        "keywords": row["options"],
        "returns": "Any" if awaitable or row["office"] else "None",
        "doc": None,
        "body": ("return " if awaitable else "") + call,
    }


def _checked_member(row, *, awaitable):
    """A namespace member of a writer row: the module's check (``_write_checks`` or
    ``_async_checks``), then its format's body (``made_writers.writer_body``)."""
    return {
        "parameters": row["parameters"],
        "keywords": row["options"],
        "returns": "Any" if awaitable or row["office"] else "None",
        "doc": None,
        "body": made_writers.checked_body(
            row["name"],
            made_writers.writer_body(row, awaitable=awaitable),
            row,
            checks="_async_checks" if awaitable else "_write_checks",
        ),
    }


def namespace_entries(name):
    """The static members of the class ``name`` of ``pavix.exporters`` ("write", "async_"
    or "from_json"), one per writer row, as scripts/generate_operations.py writes them into
    the class; an awaitable member is marked by the module's ``_mark_coroutine``."""
    rows = sorted((*_operations.WRITERS, *_operations.NAMESPACE_WRITERS), key=lambda r: r["name"])
    checked = {row["name"] for row in _operations.WRITERS}
    members = []
    if name in ("write", "async_"):
        awaitable = name == "async_"
        suffix = "_async" if awaitable else ""
        members = [
            (
                row["name"],
                _checked_member(row, awaitable=awaitable)
                if row["name"] in checked
                else _member(row, row["exporter"] + suffix, awaitable=awaitable),
                awaitable,
            )
            for row in rows
        ]
    else:
        for row in _operations.FROM_JSON:
            members.append((row["name"], _member(row, row["exporter"], awaitable=False), False))
            if row["exports"]["async_doc"] is not None:
                twin = _member(row, row["exporter"] + "_async", awaitable=True)
                members.append((row["name"] + "_async", twin, True))
    return [
        {
            **entry,
            "name": member,
            "decorator": ("staticmethod", "_mark_coroutine") if awaitable else "staticmethod",
        }
        for member, entry, awaitable in members
    ]
