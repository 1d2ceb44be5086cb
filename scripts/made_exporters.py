"""Builders of the exporters scripts/generate_operations.py writes from the writer rows of
``pavix._operations``: each writer module's ``export_<format>`` and its asynchronous twin,
and the namespaces ``write``, ``async_`` and ``from_json`` of ``pavix.exporters``. A
parameter is written once, in its row; the package never imports this module."""

from pavix import _operations

__all__ = ["exporter_entries", "namespace_entries"]

_ROWS = (*_operations.WRITERS, *_operations.NAMESPACE_WRITERS, *_operations.FROM_JSON)


def _exporting_row(exporter):
    return next(row for row in _ROWS if row["exporter"] == exporter and row["exports"])


def exporter_entries(*exporters):
    """The entries (as scripts/generate_operations.py writes them into a writer module) of
    each exporter named in ``exporters`` and, where its row says what it does, of its
    asynchronous twin. The blocking form calls ``run_export(check, body, locals())``, the
    twin returns ``run_export_async(check, body, locals())`` and is marked by
    ``_coroutine_function``; the module holds those names and the check and body its row
    names, and gives the functions their public home."""
    functions = []
    for exporter in exporters:
        row = _exporting_row(exporter)
        exports = row["exports"]
        call = f"({exports['check']}, {exports['body']}, locals())"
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
                "body": "run_export" + call,
            }
        )
        if exports["async_doc"] is not None:
            functions.append(
                {
                    **form,
                    "name": exporter + "_async",
                    "returns": "Any",
                    "doc": exports["async_doc"],
                    "body": "return run_export_async" + call,
                    "decorator": "_coroutine_function",
                }
            )
    return functions


def _member(row, exporter, *, awaitable):
    """A namespace member calling ``exporter`` (looked up in the module when called): the
    blocking one through ``_call``, the awaitable one through ``_awaitable``."""
    if awaitable:
        office = ", office=True" if row["office"] else ""
        body = f"return _awaitable({exporter}, locals(){office})"
    else:
        body = ("return " if row["office"] else "") + f"_call({exporter}, locals())"
    return {
        "parameters": row["parameters"],
        "keywords": row["options"],
        "returns": "Any" if awaitable or row["office"] else "None",
        "doc": None,
        "body": body,
    }


def namespace_entries(name):
    """The static members of the class ``name`` of ``pavix.exporters`` ("write", "async_"
    or "from_json"), one per writer row, as scripts/generate_operations.py writes them into
    the class; an awaitable member is marked by the module's ``_mark_coroutine``."""
    rows = sorted((*_operations.WRITERS, *_operations.NAMESPACE_WRITERS), key=lambda r: r["name"])
    members = []
    if name == "write":
        members = [
            (row["name"], _member(row, row["exporter"], awaitable=False), False) for row in rows
        ]
    elif name == "async_":
        members = [
            (row["name"], _member(row, row["exporter"] + "_async", awaitable=True), True)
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
