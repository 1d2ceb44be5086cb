"""Builders of the writing functions scripts/generate_operations.py writes from the write and
regeneration records of ``pavix._operation_records``.

Each operation is defined once, in its format's package, in two forms: ``export_<format>`` and
its awaitable twin in the format's ``writer`` module (``writer_faces``), ``regen_<name>`` and
its twin in its ``regen`` module (``regeneration_faces``). Every other public name of the
operation (``pavix.parse.write``, its ``async_`` and ``regen``, ``pavix.exporters`` and its
namespaces, a document's ``export`` and ``regen``) binds those functions, found by name through
``pavix._formats._shared.outputs`` (``output_lookups``). A function checks every
argument once, through the native checker of its operation record
(``pavix._operation_records.writing_checkers``), then calls the body of its format by name, every
argument by name: what a record declares beyond that (an options record made of the arguments,
an output refused at the call, the run on a worker of an awaitable form) is written into the
function. Only scripts/generate_operations.py uses them."""

import made_functions

from pavix import _operations
from pavix._operation_records import WRITINGS

__all__ = [
    "exporter_imports",
    "exporter_names",
    "namespace_members",
    "output_lookups",
    "output_writers",
    "regeneration_faces",
    "writer_faces",
]

# The record builders a regeneration record names, and the functions that make the same record
# of keywords checked already.
_UNCHECKED_RECORDS = {
    "pavix.tabular.build_import_options": "pavix._formats._shared.tabular:import_options",
}
# What the Office forms give back.
_OFFICE_RESULT = "OfficeExportResult"


def _names(record):
    return [parameter.name for parameter in record.parameters]


def _by_name(names, **replaced):
    return ", ".join(f"{name}={replaced.get(name, name)}" for name in names)


def _checked_body(record, body):
    """The check (``_checks.<record's name>``), then ``body`` (``_writer_body`` or
    ``_regeneration_body``; its imports first, none of the record's home, the module written
    into): a function whose checker converts a value (a path-like's text, an enumeration's
    member) passes on what the checker handed back, any other what it was given."""
    from pavix.pavixcore import api

    checked = ", ".join(_names(record))
    check = f"_checks.{record.name}({checked})"
    if any(api.CHECKS[parameter.check[0]] for parameter in record.parameters):
        check = f"({checked},) = {check}"
    return [check, *_statements(body, home=record.home)]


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


def _face(record, body, *, returns, **entry):
    """The entry of the function of ``record``: its parameters, what it returns, its
    documentation, then ``body`` after its check; an awaitable twin marked by
    ``_coroutine_function`` (it checks at the call and returns the run on a cancellable
    worker)."""
    parameters, keywords = made_functions.written_parameters(record)
    awaitable = record.form.endswith("_async")
    return {
        "name": record.name,
        "parameters": parameters,
        "keywords": keywords,
        "returns": "Any" if awaitable else returns,
        "doc": record.doc,
        **entry,
        "body": _checked_body(record, body),
        "decorator": "_coroutine_function" if awaitable else None,
    }


def writer_faces(*exporters):
    """The entries of each exporter of ``exporters`` (``export_po``, ...) and of its awaitable
    twin where it has one, as scripts/generate_operations.py writes them into the format's
    writer module: each checks by its record's checker (the module's ``_checks.<exporter>``
    and ``_checks.<exporter>_async``) and calls the module's body by name
    (``_writer_body``)."""
    functions = []
    for exporter in exporters:
        for name in (exporter, exporter + "_async"):
            record = WRITINGS.get(name)
            if record is None:
                continue  # a write without an awaitable twin
            awaitable = name != exporter
            body = [] if awaitable else _native_first(record)
            body += _writer_body(record, awaitable=awaitable)
            returns = _OFFICE_RESULT if record.office else "None"
            functions.append(_face(record, body, returns=returns))
    return functions


def regeneration_faces(name):
    """The entries of ``regen_<name>`` and its awaitable twin, made from their records, as
    scripts/generate_operations.py writes them into the format's ``regen`` module: each the
    module's check (``_checks.regen_<name>``, ``_checks.regen_<name>_async``), then the
    format's body (``_regeneration_body``)."""
    functions = []
    for suffix in ("", "_async"):
        record = WRITINGS[f"regen_{name}{suffix}"]
        body = _regeneration_body(record, awaitable=bool(suffix))
        returns = _OFFICE_RESULT if record.office else "None"
        # The regenerations of every format share one public home: their document is
        # written out, not named by each format's own alias.
        annotations = {"document": "BaseStructure | StreamingStructure", **record.annotations}
        functions.append(_face(record, body, returns=returns, annotations=annotations))
    return functions


def _native_first(record):
    """What the blocking write of a record whose document's own export method goes native
    first (``native_first``) does once it has checked its arguments: offer the document to
    the native writer while that method runs, and return when it wrote the file."""
    if not record.native_first:
        return []
    grouped = ", group_by_resource" if "group_by_resource" in _names(record) else ""
    return [
        "from pavix._reading.native_gateway import written_natively",
        f"if resolve_placeholders and written_natively(document, filepath, "
        f"{record.operation!r}{grouped}):",
        "    return None",
    ]


_GUARD = "pavix._output.output_guard"


def _export_read_file_refusal(record):
    """The refusal, at the call, of a write's output that is a file the document was read from
    while the record's original (``source_<format>``) names another: nothing for a record
    without an original."""
    source = "source_" + record.operation
    if source not in _names(record):
        return []
    office = ", office=True" if record.office else ""
    return [
        f"from {_GUARD} import refuse_export_over_read_file",
        f"refuse_export_over_read_file(document, filepath, {source!r}, {source}{office})",
    ]


_REGENERATION_READ_FILE_REFUSAL = [
    f"from {_GUARD} import refuse_regeneration_over_read_file",
    "refuse_regeneration_over_read_file(document, original_filepath, output_path)",
]
# What every regeneration takes first, which its body is handed by names of its own.
REGENERATED_NAMES = ("document", "original_filepath", "output_path")


def _office_writer_body(record, *, awaitable):
    names = _names(record)
    file_format = record.operation
    source = "source_" + file_format
    rest = _by_name([name for name in names if name not in ("document", "filepath", source)])
    backend, body = record.body.split(":")
    leading = f'document=document, output=filepath, file_format="{file_format}"'
    refusal = _export_read_file_refusal(record)
    if awaitable:
        return [
            *refusal,
            f"from {backend} import {body}",
            f"return {body}({leading}, source={source}, {rest})",
        ]
    return [
        *refusal,
        f"from {backend} import {body}",
        f"return {body}.reinsert_unchecked({leading}, source_document={source}, {rest})",
    ]


def _writer_body(record, *, awaitable):
    """What a write function of ``record`` does once it has checked its arguments: the body of
    its format (``pavix._formats.<format>.writer``, the Office facade for DOCX and PPTX)
    called by name, every argument by name, on a cancellable worker for ``awaitable`` (whose
    run the function returns); the sheet layout options made into their record, and what the
    record's ``refuse`` refuses at the call refused first, and an output that is a file the
    document was read from while the record's original names another. The imports, inside the
    function, come first."""
    if record.office:
        return _office_writer_body(record, awaitable=awaitable)
    names = _names(record)
    writer, body = record.body.split(":")
    lines = [f"from {writer} import {body}"]
    if record.refuse:
        refuse, refused = record.refuse
        lines += [f"from {writer} import {refuse}", f"{refuse}({_by_name(refused)})"]
    lines += _export_read_file_refusal(record)
    arguments, replaced = names, {}
    if set(_operations.SHEET_EXPORT_FIELDS) <= set(names):
        lines.append("from pavix._formats._shared.tabular import export_options")
        sheet = _by_name(_operations.SHEET_EXPORT_FIELDS)
        arguments = [name for name in names if name not in _operations.SHEET_EXPORT_FIELDS]
        arguments.insert(2, "options")
        replaced["options"] = f"export_options({sheet})"
    arguments_text = _by_name(arguments, **replaced)
    if awaitable:
        lines += [
            "from pavix._formats._shared.exporting import on_worker",
            f"return on_worker({body}, {arguments_text})",
        ]
    else:
        lines.append(f"{body}({arguments_text}, cancellation=None)")
    return lines


def _office_regeneration_body(record, *, awaitable):
    names = _names(record)
    backend, body = record.body.split(":")
    file_format = record.operation
    given = _by_name([n for n in names if n not in REGENERATED_NAMES])
    if "options" not in names:
        given = given.replace("resolve_placeholders=", "options=None, resolve_placeholders=")
    regeneration = "pavix._formats._shared.regeneration"
    refusal = f'_unplaced_refusal("{file_format.upper()}", original_filepath)'
    leading = f'document=document, output=output_path, file_format="{file_format}"'
    if awaitable:
        return [
            *_REGENERATION_READ_FILE_REFUSAL,
            f"from {backend} import {body}",
            f"from {regeneration} import _unplaced_refusal",
            f"return {body}({leading}, source=original_filepath, "
            f"{given}, refuse_unplaced={refusal})",
        ]
    return [
        *_REGENERATION_READ_FILE_REFUSAL,
        f"from {backend} import {body}",
        f"from {regeneration} import _unplaced_refusal",
        f"return {body}.reinsert_unchecked({leading}, "
        f"source_document=original_filepath, {given}, _refuse_unplaced={refusal})",
    ]


def _regeneration_body(record, *, awaitable):
    """What a regeneration of ``record`` does once it has checked its arguments: an output
    that is the original, or a file the document was read from while the original is another,
    refused at the call, then its body called by name (its format's regeneration, the write of
    HTML and IDML given the original as the keyword ``original_as``, the Office facade's
    reinsertion for DOCX and PPTX), on a cancellable worker for ``awaitable``; the tabular
    import options made into their record."""
    names = _names(record)
    shared = "pavix._formats._shared"
    if record.office:
        return _office_regeneration_body(record, awaitable=awaitable)
    body_module, body = _split(record.body)
    if record.original_as is not None:
        rest = _by_name([n for n in names if n not in REGENERATED_NAMES])
        given = (
            "document=document, filepath=output_path, "
            f"{record.original_as}=original_filepath, {rest}"
        )
        if awaitable:
            return [
                *_REGENERATION_READ_FILE_REFUSAL,
                f"from {body_module} import {body}",
                f"from {shared}.exporting import on_worker",
                f"return on_worker({body}, {given})",
            ]
        return [
            *_REGENERATION_READ_FILE_REFUSAL,
            f"from {body_module} import {body}",
            f"{body}({given}, cancellation=None)",
        ]
    lines = [f"from {body_module} import {body}"]
    arguments = list(names)
    replaced = {}
    for keyword, (builder, fields) in record.grouped.items():
        record_module, made_record = _split(_UNCHECKED_RECORDS[builder])
        lines.append(f"from {record_module} import {made_record}")
        position = arguments.index(fields[0])
        arguments = [n for n in arguments if n not in fields]
        arguments.insert(position, keyword)
        replaced[keyword] = made_functions.tabular_record(made_record, fields)
    given = _by_name(arguments, **replaced)
    lines += [
        f"from {_GUARD} import refuse_output_over_original",
        f"refuse_output_over_original({'regen_' + record.operation!r}, "
        "original_filepath=original_filepath, output_path=output_path)",
        *_REGENERATION_READ_FILE_REFUSAL,
    ]
    if awaitable:
        lines += [
            f"from {shared}.regeneration import regenerate_on_worker",
            f"return regenerate_on_worker({body}, {given})",
        ]
    else:
        lines.append(f"{body}({given}, cancellation=None)")
    return lines


def output_lookups():
    """The entries of ``export_function`` and ``regen_function`` of
    ``pavix._formats._shared.outputs``: the write function of each write record by each of its
    names (its awaitable twin with ``awaitable``), and each regeneration record by each of its
    names (its twin's with "_async"), each imported from the module that defines it when it is
    asked for; None for another name."""
    writers = ["match name:"]
    for record in WRITINGS.values():
        if record.form == "export" and record.names:
            twin = record.name + "_async"
            writers.append(
                made_functions.match_case(
                    record.names,
                    [
                        f"from {record.home} import {record.name}, {twin}",
                        f"return {twin} if awaitable else {record.name}",
                    ],
                )
            )
    writers.append("return None")
    regenerations = ["match name:"]
    for record in WRITINGS.values():
        if record.form.startswith("regen"):
            twin = record.form.removeprefix("regen")
            regenerations.append(
                made_functions.match_case(
                    [name + twin for name in record.names],
                    [f"from {record.home} import {record.name}", f"return {record.name}"],
                )
            )
    regenerations.append("return None")
    name = _operations.param("name", "str")
    return [
        {
            "name": "export_function",
            "parameters": (name, _operations.param("awaitable", "bool", False)),
            "keywords": (),
            "returns": "Any",
            "doc": "The write function ``name`` (its awaitable twin with ``awaitable``), or None.",
            "body": writers,
        },
        {
            "name": "regen_function",
            "parameters": (name,),
            "keywords": (),
            "returns": "Any",
            "doc": 'The regeneration ``name`` (its awaitable twin: the name with "_async"), or '
            "None.",
            "body": regenerations,
        },
    ]


def _suffix_call(record):
    """The lines that write ``document`` to ``path`` by the blocking write record ``record``:
    its body imported by name, every argument but the document, the path, the switch and the
    source document written out at the record's default."""
    source = "source_" + record.operation
    body_module, _, body = record.body.partition(":")
    arguments = {}
    guard = []
    for parameter in record.parameters:
        name, default = parameter.name, parameter.default
        if name == source:
            required = default is _operations.REQUIRED
            arguments[name] = name
            # An output that is the file the document was read from, while its source is
            # another file, is refused before anything is written.
            guard = [
                f"{name} = source_of({name!r}, {required})",
                "from pavix._output.output_guard import refuse_suffix_output_over_read_file",
                f"refuse_suffix_output_over_read_file(document, path, {name!r}, {name})",
            ]
        elif name in ("document", "resolve_placeholders"):
            arguments[name] = name
        elif name == "filepath":
            arguments[name] = "path"
        else:
            arguments[name] = repr(default)
    if body == "_BACKEND":
        arguments["output"] = arguments.pop("filepath")
        arguments["source_document"] = arguments.pop(source)
        given = ", ".join(f"{name}={text}" for name, text in arguments.items())
        return [
            *guard,
            # The office facade is heavy: loaded by the first DOCX or PPTX operation.
            f"from {body_module} import _BACKEND",
            f"_BACKEND.reinsert_unchecked({given}, file_format={record.operation!r})",
        ]
    imports = [f"from {body_module} import {body}"]
    if set(_operations.SHEET_EXPORT_FIELDS) <= set(arguments):
        fields = ", ".join(
            f"{field}={arguments.pop(field)}" for field in _operations.SHEET_EXPORT_FIELDS
        )
        arguments["options"] = f"export_options({fields})"
        imports.append("from pavix._formats._shared.tabular import export_options")
    given = ", ".join(f"{name}={text}" for name, text in arguments.items())
    return [*guard, *sorted(imports), f"{body}({given}, cancellation=None)"]


def output_writers():
    """The entry of ``write_by_suffix`` of ``pavix._formats._shared.outputs``: for each file
    suffix of a blocking write record, the call of its body (the office facade's reinsertion
    for DOCX and PPTX) written out with the record's defaults, the caller's document, path and
    switch, and the source document ``source_of`` gives."""
    body = ["match suffix:"]
    for record in WRITINGS.values():
        if record.form == "export" and record.suffixes:
            body.append(made_functions.match_case(record.suffixes, _suffix_call(record)))
    return [
        {
            "name": "write_by_suffix",
            "parameters": (
                _operations.param("document", "Any"),
                _operations.param("path", "Path"),
                _operations.param("suffix", "str"),
                _operations.param("resolve_placeholders", "bool"),
                _operations.param("source_of", "Callable[[str, bool], Any]"),
            ),
            "keywords": (),
            "returns": "None",
            "doc": "Writes ``document`` to ``path`` by the writer row of ``suffix``, the\n"
            "    arguments checked by the caller: its source document (the row's\n"
            "    ``source_<format>``) as ``source_of(name, required)`` gives it, every other\n"
            "    argument at the row's default; an output that is a file the document was\n"
            "    read from while that source is another file is refused first.",
            "body": body,
        }
    ]


def public_writers(module_name, *, awaitable=False):
    """The entries of the public names of ``module_name`` (``pavix.parse.write``,
    ``pavix.export.async_``) that are the write function of each write record by each of its
    names (its awaitable twin with ``awaitable``): each an assignment naming the one function
    of its format's package, called as the public path it is."""
    suffix = "_async" if awaitable else ""
    return [
        {
            "name": name,
            "binds": (f"{module_name}.{name}", f"{record.home}:{record.name}{suffix}"),
        }
        for record in WRITINGS.values()
        if record.form == "export"
        for name in record.names
    ]


def public_regenerations(module_name):
    """The entries of the public names of ``module_name`` (``pavix.parse.write.regen``) that
    are each regeneration record, both forms, by each of its names, as ``public_writers``
    writes them."""
    return [
        {
            "name": name + suffix,
            "binds": (f"{module_name}.{name}{suffix}", f"{record.home}:{record.name}{suffix}"),
        }
        for record in WRITINGS.values()
        if record.form == "regen"
        for name in record.names
        for suffix in ("", "_async")
    ]


def _exporter_homes():
    """Each write function and regeneration, both forms, by its name in ``pavix.exporters``:
    the "module:name" of its one definition in its format's package."""
    return {name: f"{record.home}:{name}" for name, record in WRITINGS.items()}


def exporter_imports(module_name):
    """The entries of the imports of ``module_name`` (``pavix.exporters``): each write
    function and regeneration, both forms, from the package's module of its format (its
    ``regen`` for a regeneration), under the package's private name (its own with a leading
    underscore), loaded with the package."""
    homes = {}
    for name, home in _exporter_homes().items():
        package = home.split(".")[2]
        homes[name] = f"{module_name}.{'regen' if name.startswith('regen_') else package}"
    return [
        {"name": "_" + name, "imports": f"{homes[name]}:{name}"}
        for name in sorted(homes, key=lambda name: (homes[name], name))
    ]


def exporter_names(module_name):
    """The entries of the public names of ``module_name`` (``pavix.exporters``) that are each
    write function and regeneration by its own name, called as that path."""
    return [
        {"name": name, "names": (f"{module_name}.{name}", "_" + name)}
        for name in sorted(_exporter_homes())
    ]


def namespace_members(module_name, namespace):
    """The entries of the members of the class ``namespace`` of ``module_name`` (``write``,
    ``async_``, ``from_json`` of ``pavix.exporters``): each write record's function by each of
    its names, or its row's name where it has none (``async_``: its awaitable twin's;
    ``from_json``: the records reading a JSON dump, the twin as the name with "_async"),
    static, under the member's own path."""
    if namespace == "from_json":
        members = {
            record.operation + record.form.removeprefix("from_json"): name
            for name, record in WRITINGS.items()
            if record.form.startswith("from_json")
        }
    else:
        form = "export_async" if namespace == "async_" else "export"
        members = {
            member: name
            for name, record in WRITINGS.items()
            if record.form == form
            for member in record.names or (record.operation,)
        }
    return [
        {
            "name": member,
            "names": (
                f"{module_name}.{namespace}.{member}",
                "_" + function,
                f"{namespace}.{member}",
            ),
            "static": True,
        }
        for member, function in sorted(members.items())
    ]
