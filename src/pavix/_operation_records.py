"""The operations of the import pipeline and the writing side as records, compiled once from the
rows of ``pavix._operations``.

One ``OperationRecord`` per operation and form (``import_po``, ``stream_po``,
``import_po_async``, ``import_po_targets``, ``export_po``, ``regen_po_async``, ...): the row
and form it comes from, where its unchecked body lives, its parameters with their defaults and
checks, what its function says, and its checker. The functions of the pipeline, the public
reading and conversion modules, the facade, the write and regeneration functions, a document's
``export`` and ``regen``, ``Pavix.output``, the Office backend's reinsertion and
scripts/generate_operations.py read these records; ``_compile`` (and, for the reinsertion,
``office_reinsertion``) is the one place that reads an operation's row. The module loads no
reader and no format: an enumeration or value a row names is named here by where it lives, read
when a value is checked or a default is asked for.
"""

from collections import namedtuple
from functools import cache
from types import MappingProxyType, SimpleNamespace

from pavix import _checking, _operations
from pavix._checking import Enumeration, Parameter

# The enumerations the rows name: where each lives, and the name its refusals show (the one
# the enumeration gives itself).
ENUMERATIONS = {
    "TagSyntax": Enumeration("pavix._types.content:TagSyntax", "pavix.types.content.TagSyntax"),
    "UnsupportedTagPolicy": Enumeration(
        "pavix._types.content:UnsupportedTagPolicy", "pavix.types.content.UnsupportedTagPolicy"
    ),
    "PoImportMode": Enumeration(
        "pavix._reading.modes:PoImportMode", "pavix.parsers.po.extraction.PoImportMode"
    ),
    "TmxParseMode": Enumeration(
        "pavix._formats.tmx.modes:TmxParseMode", "pavix.parsers.tmx.models.TmxParseMode"
    ),
    "StringMode": Enumeration(
        "pavix.data.interchange_types:StringMode", "pavix.data.interchange_types.StringMode"
    ),
}
# The values a row's default names besides the enumerations' members.
_NAMED_VALUES = {"DEFAULT_DICT_FIELDS": "pavix.data.interchange_types:DEFAULT_DICT_FIELDS"}

# The unchecked body of each operation of one form ("module:name"; a conversion's takes the
# conversion's name first); a reading form's is ``_<form's name>_with`` of its format's
# ``importing`` module (the detected read's own for "file").
_OPERATION_BODIES = {
    "import_tmx_batches_async": "pavix._formats.tmx.importing:_import_tmx_batches_async_with",
    "process_tmx_async": "pavix._formats.tmx.importing:_process_batches",
    "extract_tmx_parallel": "pavix._formats.tmx.parallel:_extract_checking_later",
    "import_po_targets": "pavix._formats.po.importing:_import_po_targets_with",
    "import_csv_targets": "pavix._formats.csv.importing:_import_csv_targets_with",
    "import_xlsx_targets": "pavix._formats.xlsx.importing:_import_xlsx_targets_with",
    "convert_tmx_to_tmx": "pavix.importers._conversions:_convert_tmx_as",
    "convert_tmx_to_xliff": "pavix.importers._conversions:_convert_tmx_as",
    "convert_tmx_to_csv": "pavix.importers._conversions:_convert_tmx_as",
    "convert_csv_to_xliff": "pavix.importers._conversions:_convert_sheet",
    "convert_xlsx_to_xliff": "pavix.importers._conversions:_convert_sheet",
    "build_import_options": "pavix._formats._shared.tabular:import_options",
}
# The public path of an operation's own checker, where it is not ``importers.``.
_CHECKED_AS = {"build_import_options": "tabular."}


class OperationRecord(
    namedtuple(
        "OperationRecord",
        "name operation form body path public office parameters taken grouped checker "
        "home names suffixes native_first doc refuse annotations original_as returns "
        "asynchronous",
        defaults=(None, (), (), False, None, None, MappingProxyType({}), None, None, False),
    )
):
    """One operation of the import pipeline in one form.

    ``parameters`` are taken as a public path takes them (a path object handed on as its
    text, an enumeration's value as its member); ``taken`` as the pipeline's own unchecked
    functions declare them (a path's text, a member). ``public`` says which of the two the
    function's own checker (``checker``, named by ``path``) takes: a reading form is named by
    public paths and a conversion takes path objects, as each always has. ``office`` marks a
    form the Office facade reads through as well, and a write or regeneration of an Office
    package; ``grouped`` maps each keyword the body takes as one record made of several
    parameters (the tabular ``options``) to the builder of that record and the parameters it
    is made of; ``checker`` is the native checker of the function, made with the record;
    ``doc`` is what the function says it does (a reading form's is None where the face that
    writes it says it: the Office facade's). An operation of one form says as well what it
    returns (``returns``, an annotation text), the annotation texts its function declares
    instead of its parameters' (``annotations``) and whether it is a coroutine function
    (``asynchronous``). An operation of several targets is read in one form, "import", under
    its public name (``operation`` "po_targets" of ``import_po_targets``).

    A writing record (``form`` "export", "from_json" for a JSON dump's, or "regen", each with
    "_async" for the awaitable twin; ``operation`` its row's name) says as well the
    module that defines its function (``home``; a reading form's is its body's), the public
    names that bind it (``names``: of ``pavix.parse.write`` and a document's ``export`` for a
    write, of ``regen`` for a regeneration), the file suffixes ``Pavix.output`` writes with it
    (``suffixes``) and whether a document's own method offers the document to the native
    writer first (``native_first``); what its function says (``doc``; a regeneration's says
    nothing of its own), what it refuses at the call that its checker cannot see (``refuse``:
    a function of its home and the arguments it takes by name), its ``annotations`` and, for
    a regeneration the write of its format does, the keyword that write takes the original
    under (``original_as``)."""

    __slots__ = ()

    def checker_as(self, prefix, first):
        """A checker of the function called through another face (its path ``prefix`` and the
        function's name) whose first parameter is named ``first`` (the Office facade's source),
        each argument taken as the pipeline takes it."""
        source = self.taken[0]._replace(name=first, default=_operations.REQUIRED)
        rows = [(self.name, "", "", (source, *self.taken[1:]))]
        return getattr(_checking.checkers(rows, prefix), self.name)

    def public_row(self, public_name):
        """The row of a public module's function ``public_name`` that checks its arguments as
        public paths take them and calls this function of the pipeline."""
        return (public_name, None, self.name, self.parameters)


def signature(parameters, keywords, names=ENUMERATIONS, *, pipeline=False, made=None):
    """The ``Parameter`` records of a row's ``parameters`` (by position or keyword) and its
    keyword-only ``keywords``: their checks read with ``names`` (the enumerations, or the
    checks of a caller of its own), taken as the pipeline takes them with ``pipeline``.
    ``made`` (a dict, for one set of ``names``) keeps each record made, so a parameter the
    rows share (the projection options) is made once."""
    made = {} if made is None else made
    compiled = []
    for group, keyword_only in ((parameters, False), (keywords, True)):
        for row in group:
            # The row is kept beside its record: its identity stays its own while ``made`` lives.
            key = (id(row), keyword_only, pipeline)
            if key not in made:
                name, annotation, default, check = row
                check = _checking.check_of(check, names, pipeline, name)
                made[key] = (row, Parameter(name, keyword_only, default, check, annotation))
            compiled.append(made[key][1])
    return tuple(compiled)


def default_value(default):
    """A record's default as the value it names: a ``Named`` one read where it lives (for
    the generator, which writes it; no call reads it)."""
    import importlib  # lazy: only the generator reads a named default

    if not isinstance(default, _operations.Named):
        return default
    owner, _, member = default.partition(".")
    home = ENUMERATIONS[owner].home if owner in ENUMERATIONS else _NAMED_VALUES[owner]
    module, _, name = home.partition(":")
    value = getattr(importlib.import_module(module), name)
    return getattr(value, member) if member else value


def _record(name, operation, form, body, row, keywords, made, *, public, office=False, **more):
    parameters = signature(row["parameters"], keywords, made=made)
    taken = signature(row["parameters"], keywords, pipeline=True, made=made)
    path = more.pop("path", None) or _CHECKED_AS.get(name, "importers.")
    checked = [(name, "", "", parameters if public else taken)]
    return OperationRecord(
        name=name,
        operation=operation,
        form=form,
        body=body,
        path=path,
        public=public,
        office=office,
        parameters=parameters,
        taken=taken,
        grouped=MappingProxyType(dict(row.get("records", {}))),
        checker=getattr(_checking.checkers(checked, path), name),
        **more,
    )


def _office_body(twin):
    """The body of an Office write or regeneration of the form ``twin``: the backend's
    reinsertion that checks nothing, blocking or on a cancellable worker."""
    if twin:
        return "pavix._formats._shared.office.backend:_reinsert_unchecked_async"
    return "pavix._formats._shared.office.backend:_BACKEND"


def _writer_records(made):
    """The records of each write function and its awaitable twin, from the writer rows: the
    function defined in its format package's ``writer`` and bound under the names of every
    writer row naming it."""
    rows = (
        *(("export", row) for row in (*_operations.WRITERS, *_operations.NAMESPACE_WRITERS)),
        *(("from_json", row) for row in _operations.FROM_JSON),
    )
    for form, row in rows:
        exports = row["exports"]
        if not exports:
            continue  # a second name of another row's exporter
        home = f"pavix._formats.{exports['package'] or row['exporter'][len('export_') :]}.writer"
        names = tuple(
            other["name"] for other in _operations.WRITERS if other["exporter"] == row["exporter"]
        )
        suffixes = tuple(
            suffix
            for other in _operations.WRITERS
            if other["exporter"] == row["exporter"]
            for suffix in other["suffixes"]
        )
        twins = ("", "_async") if exports["async_doc"] is not None else ("",)
        for twin in twins:
            if row["office"]:
                body = _office_body(twin)
            else:
                body = f"{home}:{exports['body']}"
            name = row["exporter"] + twin
            yield _record(
                name,
                row["name"],
                form + twin,
                body,
                row,
                row["options"],
                made,
                public=True,
                office=row["office"],
                path=f"exporters.{home.split('.')[2]}.",
                home=home,
                names=names,
                suffixes=suffixes,
                native_first=row["native_first"],
                doc=exports["async_doc" if twin else "doc"],
                refuse=exports["refuse"],
            )


def _regeneration_records(made):
    """The records of each regeneration and its awaitable twin, from the regeneration rows:
    the function defined in its format package's ``regen``, bound under the row's name and
    its second names."""
    for row in _operations.REGENERATORS:
        home = f"pavix._formats.{row['name']}.regen"
        names = (
            row["name"],
            *(alias for alias, target in _operations.REGENERATOR_ALIASES if target == row["name"]),
        )
        for twin in ("", "_async"):
            if row["office"]:
                body = _office_body(twin)
            elif row["exporter"] is not None:
                body = f"pavix._formats.{row['exporter'][0][len('export_') :]}.writer:_export"
            else:
                module, _, function = row["body"].rpartition(".")
                body = f"{module}:{function}"
            yield _record(
                f"regen_{row['name']}{twin}",
                row["name"],
                "regen" + twin,
                body,
                row,
                row["options"],
                made,
                public=True,
                office=row["office"],
                path="exporters.regen.",
                home=home,
                names=names,
                annotations=MappingProxyType(dict(row["annotations"])),
                original_as=None if row["exporter"] is None else row["exporter"][1],
            )


def _compile():
    """Every record, by the name of its function: the forms of each reading row, the
    operations of one form, then the write functions and regenerations."""
    records, made = {}, {}
    for row in _operations.READERS:
        home = (
            "pavix.importers._dispatch"
            if row["name"] == "file"
            else f"pavix._formats.{row['package']}.importing"
        )
        for form in row["forms"]:
            name = _operations.form_name(row["name"], form)
            keywords = _operations.form_keywords(row, form)
            doc = row["docs"] and row["docs"][form].format(FORMAT=row["name"].upper())
            records[name] = _record(
                name,
                row["name"],
                form,
                f"{home}:_{name}_with",
                row,
                keywords,
                made,
                public=True,
                office=row["office"],
                doc=doc,
            )
    for name, row in _operations.OPERATIONS.items():
        target = any(row is target for target in _operations.TARGET_OPERATIONS)
        records[name] = _record(
            name,
            name.removeprefix("import_") if target else name,
            "import" if target else "",
            _OPERATION_BODIES[name],
            row,
            row["keywords"],
            made,
            # A conversion takes path objects, as does an operation of several targets, whose
            # public paths (``parse.po_targets``, ...) are names of its one function.
            public=target or any(row is converter for converter in _operations.CONVERTERS),
            doc=row["doc"],
            returns=row["returns"],
            annotations=MappingProxyType(dict(row.get("annotations") or {})),
            asynchronous=row.get("asynchronous", False),
        )
    for record in (*_writer_records(made), *_regeneration_records(made)):
        records[record.name] = record
    return records


RECORDS = _compile()
# The forms of each reading operation by (its public name, form), the operations of several
# targets among them.
READINGS = {
    (record.operation, record.form): record
    for record in RECORDS.values()
    if record.form in _operations.FORMS
}
# The write functions and regenerations, both forms, by name.
WRITINGS = {name: record for name, record in RECORDS.items() if record.home}
# The file suffixes ``Pavix.output`` writes with a write function of its own, by that function's
# blocking write record.
OUTPUT_SUFFIXES = {
    suffix: record
    for record in WRITINGS.values()
    if record.form == "export"
    for suffix in record.suffixes
}
# The six keyword-only projection options that end every parse, stream and conversion function.
PROJECTION_TAIL = signature((), _operations.PROJECTION)
# The parameters of the four ``to_dict`` functions, and of the rows of a file below them
# (``pavix.data.dict_projection.iter_file_rows``).
ROWS_OF_FILE = signature(_operations.ROWS_OF_FILE, _operations.ROWS_OF_FILE_KEYWORDS)
FILE_ROWS = signature(_operations.FILE_ROWS["parameters"], _operations.FILE_ROWS["keywords"])
# The quick conversions: (name, the function called or None, parameters).
CONVERSIONS = tuple(
    (name, entry, signature(parameters, keywords))
    for name, entry, parameters, keywords in _operations.CONVERSIONS
)


def _facade(rows):
    """The parameters of the facade's methods ``rows`` by name, as public paths take them (the
    facade's own first parameter and a var-keyword one left out)."""
    return {
        row["name"]: signature(
            [p for p in row["parameters"][1:] if not p[0].startswith("**")], row["keywords"]
        )
        for row in rows
    }


# The facade's readers and writer.
FACADE = _facade(
    (*_operations.FACADE_READERS, *_operations.FACADE_JSONL, _operations.FACADE_OUTPUT)
)


def facade_searches():
    """The parameters of the facade's searches, by name: made when the searches load, as
    their bounds' refusals come from the message table, which importing a public module does
    not load."""
    return _facade((_operations.FACADE_FUZZY_FIND, _operations.FACADE_MATCH))


def checkers(*names):
    """The checkers of the functions ``names`` of the pipeline, as attributes named after
    them."""
    return SimpleNamespace(**{name: RECORDS[name].checker for name in names})


def office_checkers():
    """The checkers of the Office facade's reading forms (``office.import_docx``, ...), as
    attributes named after them: each takes the facade's source first, checked as the
    readers' path is, and every argument as the pipeline takes it."""
    source = _operations.OFFICE_FACADE_SOURCE[0]
    return SimpleNamespace(
        **{
            record.name: record.checker_as("office.", source)
            for record in READINGS.values()
            if record.office
        }
    )


@cache
def office_reinsertion():
    """The record of the Office backend's reinsertion (``OfficeBackend.reinsert``, and through
    it the exports of ``pavix.office``), compiled at its first use: its refusals are the
    backend's own messages, and loading the records loads no message table."""
    row = _operations.OFFICE_REINSERTION
    return _record(
        "reinsert",
        "reinsert",
        "",
        _office_body(False),
        row,
        row["options"],
        {},
        public=True,
        office=True,
        path="office.",
    )


def conversion_rows(module_name, *, awaitable=False):
    """The rows of the eight quick conversions. Blocking rows forward to the conversions
    themselves (``tmx_to_json`` to ``module_name``'s own runner); ``awaitable`` rows forward to
    ``module_name``'s coroutine function of each conversion (its name with a leading
    underscore)."""
    rows = []
    for name, entry, parameters in CONVERSIONS:
        target_module, _, target_name = (
            entry.partition(":") if entry and not awaitable else (module_name, "", "_" + name)
        )
        rows.append((name, target_module, target_name, parameters, awaitable))
    return rows


def writing_checkers(home):
    """The checkers of the write functions or regenerations the module ``home`` defines, as
    attributes named after them."""
    return SimpleNamespace(
        **{name: record.checker for name, record in WRITINGS.items() if record.home == home}
    )
