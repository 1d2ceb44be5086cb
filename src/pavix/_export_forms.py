"""The exporters made from the writer rows of ``pavix._operations``: each writer module's
``export_<format>`` and its asynchronous twin, and the namespaces ``write``, ``async_`` and
``from_json`` of ``pavix.exporters``. A parameter is written once, in its row."""

from pavix import _api, _operations
from pavix._formats._shared.public_home import public_home

__all__ = ["define_exporters", "exporter_namespaces"]

_ROWS = (*_operations.WRITERS, *_operations.NAMESPACE_WRITERS, *_operations.FROM_JSON)


def _exporting_row(exporter):
    return next(row for row in _ROWS if row["exporter"] == exporter and row["exports"])


def define_exporters(namespace, home, *exporters):
    """Defines in ``namespace`` (a writer module's globals) each exporter named in
    ``exporters`` and, where its row says what it does, its asynchronous twin, named, printed
    and pickled under the public path ``home`` that re-exports them. The blocking
    form calls ``run_export(check, body, locals())``, the twin returns
    ``run_export_async(check, body, locals())`` and is marked by ``_coroutine_function``;
    the module holds those names and the check and body its row names."""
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
    _api.define_functions(namespace, functions)
    public_home(home, *(namespace[function["name"]] for function in functions))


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


def _namespace(namespace, name, doc, members, mark_coroutine):
    """The class ``name`` of static members compiled in ``namespace`` (a module's globals):
    ``members`` maps a member's name to its entry and whether it is awaitable."""
    functions = {}
    entries = [{**entry, "name": member} for member, (entry, _awaitable) in members.items()]
    _api.define_functions(namespace, entries, into=functions)
    body = {"__module__": namespace["__name__"], "__qualname__": name, "__doc__": doc}
    for member, (_entry, awaitable) in members.items():
        function = functions[member]
        function.__qualname__ = f"{name}.{member}"
        body[member] = staticmethod(mark_coroutine(function) if awaitable else function)
    return type(name, (), body)


def exporter_namespaces(namespace, mark_coroutine):
    """The classes ``write``, ``async_`` and ``from_json`` of ``pavix.exporters`` (whose
    globals ``namespace`` is), one member per writer row; ``mark_coroutine`` marks an
    awaitable member as a coroutine function."""
    rows = sorted((*_operations.WRITERS, *_operations.NAMESPACE_WRITERS), key=lambda r: r["name"])
    write = {row["name"]: (_member(row, row["exporter"], awaitable=False), False) for row in rows}
    awaitable = {
        row["name"]: (_member(row, row["exporter"] + "_async", awaitable=True), True)
        for row in rows
    }
    from_json = {}
    for row in _operations.FROM_JSON:
        from_json[row["name"]] = (_member(row, row["exporter"], awaitable=False), False)
        if row["exports"]["async_doc"] is not None:
            twin = _member(row, row["exporter"] + "_async", awaitable=True)
            from_json[row["name"] + "_async"] = (twin, True)
    return (
        _namespace(namespace, "write", "The blocking exporters by format name.", write, None),
        _namespace(
            namespace,
            "async_",
            "The awaitable exporters by format name; arguments are checked at the call.",
            awaitable,
            mark_coroutine,
        ),
        _namespace(
            namespace,
            "from_json",
            "Exports that read a JSON document dump instead of taking a document.",
            from_json,
            mark_coroutine,
        ),
    )
