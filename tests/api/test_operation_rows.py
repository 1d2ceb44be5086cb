"""The public functions made from the operation rows agree with what they call: a reading
function takes the parameters of its importer, a write function those of its exporter, and the
awaitable twin those of the blocking form."""

import asyncio
import functools
import importlib
import importlib.util
import inspect
import pickle
import re
import zipfile
from pathlib import Path

import hand_written_facade
import hand_written_readers
import pytest

import pavix.office
import pavix.parse
import pavix.parse.async_
import pavix.parse.write
import pavix.parse.write.async_
import pavix.parse.write.regen
import pavix.stream
import pavix.stream.async_
from pavix import _operations, exporters
from pavix._formats._shared.office import backend
from pavix._public_function import PublicFunction
from pavix._reading.projection import ProjectionOptions
from pavix.data.structure import BaseStructure
from pavix.types.content import TagSyntax, UnsupportedTagPolicy


def _shape(function):
    """Names, kinds and defaults: what a caller of ``function`` relies on."""
    return [
        (parameter.name, parameter.kind, parameter.default)
        for parameter in inspect.signature(function).parameters.values()
    ]


def _reading_functions():
    found = []
    for module in (pavix.parse, pavix.parse.async_, pavix.stream, pavix.stream.async_):
        for name, target_module, target_name, *_ in module._ROWS:
            # A row whose work is an importer's (it names no module: the import pipeline's):
            # the written function takes its parameters.
            if target_module is None:
                found.append(
                    pytest.param(module, name, target_name, id=f"{module.__name__}.{name}")
                )
    return found


@pytest.mark.parametrize(("module", "name", "target_name"), _reading_functions())
def test_a_reading_function_takes_the_parameters_of_its_importer(module, name, target_name):
    target = getattr(importlib.import_module("pavix.importers"), target_name)
    assert _shape(getattr(module, name)) == _shape(target)


WRITERS = sorted(pavix.parse.write.async_.__all__)


@pytest.mark.parametrize("name", WRITERS)
def test_a_write_function_and_its_awaitable_twin_take_the_exporters_parameters(name):
    blocking = getattr(pavix.parse.write, name)
    awaitable = getattr(pavix.parse.write.async_, name)
    exporter_name = "export_json_i18n" if name == "json" else f"export_{name}"
    exporter = getattr(exporters, exporter_name)
    exporter_async = getattr(exporters, exporter_name + "_async")
    assert _shape(blocking) == _shape(awaitable) == _shape(exporter) == _shape(exporter_async)
    assert inspect.iscoroutinefunction(awaitable)
    assert not inspect.iscoroutinefunction(blocking)


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: pavix.parse.write.po(), "missing 2 required positional arguments"),
        (lambda: pavix.parse.write.async_.tmx(None, "x", True), "takes 2 positional arguments"),
        (lambda: pavix.parse.write.csv(None, "x", header="no"), "unexpected keyword argument"),
    ],
)
def test_a_call_that_does_not_fit_fails_as_a_written_function_does(call, message):
    with pytest.raises(TypeError, match=message):
        call()


# The reading functions of TMX files, interchange files, JSON document dumps and inputs with
# several target languages, by module, each made from a row where it was once written by
# hand (tests/api/hand_written_readers.py).
MADE_READERS = {
    "pavix._formats.tmx.importing": (
        "import_tmx",
        "stream_tmx",
        "import_tmx_async",
        "import_tmx_batches_async",
        "process_tmx_async",
        "import_tmx_parallel",
        "stream_tmx_parallel",
    ),
    "pavix._formats.tmx.parallel": ("extract_tmx_parallel",),
    "pavix._formats.pavix.importing": (
        "import_pavix",
        "stream_pavix",
        "import_pavix_async",
        "import_pavix_json",
        "stream_pavix_json",
        "import_pavix_json_async",
    ),
    "pavix._formats.po.importing": ("import_po_targets",),
    "pavix._formats.csv.importing": ("import_csv_targets",),
    "pavix._formats.xlsx.importing": ("import_xlsx_targets",),
    "pavix._reading.extractor": (
        "ProjectingExtractor.extract",
        "ProjectingExtractor.extract_async",
    ),
    "pavix._formats.xliff.reader": ("XliffExtractor.extract_async",),
    "pavix.logic": ("Pavix.parse", "Pavix.parse_bytes"),
    "pavix.data.dict_projection": ("iter_file_rows",),
    "pavix.importers._conversions": (
        "convert_tmx_to_tmx",
        "convert_tmx_to_xliff",
        "convert_tmx_to_csv",
        "convert_csv_to_xliff",
        "convert_xlsx_to_xliff",
    ),
}


def _named(owner, dotted):
    return functools.reduce(getattr, dotted.split("."), owner)


@pytest.mark.parametrize(
    ("module", "name"),
    [(module, name) for module, names in MADE_READERS.items() for name in names],
)
def test_a_reading_function_made_from_a_row_is_the_one_written_before(module, name):
    made = _named(importlib.import_module(module), name)
    reference = hand_written_facade if module == "pavix.logic" else hand_written_readers
    written = _named(reference, name)
    # Names, kinds, defaults and annotations (as text), and the return annotation.
    assert inspect.signature(made) == inspect.signature(written)
    assert made.__doc__ == written.__doc__
    assert inspect.iscoroutinefunction(made) is inspect.iscoroutinefunction(written)
    assert made.__qualname__ == written.__qualname__


TMX = (
    "<tmx version='1.4'><header srclang='en'/><body>"
    + "".join(
        f"<tu><tuv xml:lang='en'><seg>s{n}</seg></tuv><tuv xml:lang='de'><seg>t{n}</seg></tuv></tu>"
        for n in range(3)
    )
    + "</body></tmx>"
)


async def _ignore(batch):
    return None


# A call that does not fit, when it fails (at the call, at the first pair, when awaited, or
# not at all) and how: the checks of the function's row, in the order of its parameters, at
# the call; a check its row does not make (a batch size's bound, the parallel options'
# values), at its time.
REFUSALS = [
    ("import_tmx", "x", {"progress": "no", "include_tags": 1}, "call", "'progress': bool .*str"),
    ("import_tmx", 5, {"include_tags": "no"}, "call", "import_tmx\\(\\): argument 'filepath'"),
    # A reading form takes a path object as its public paths do.
    ("stream_tmx_parallel", 5, {}, "call", "'filepath': str or os.PathLike .*; got int"),
    ("import_tmx_parallel", "x", {"progress": 1}, "call", "'progress': bool .*; got int"),
    ("import_tmx_async", "x", {"tag_syntax": "bogus"}, "call", "'bogus' is not a valid TagSyntax"),
    ("import_tmx_batches_async", "x", {"batch_size": 0}, "never", None),
    ("import_tmx_batches_async", "x", {"include_tags": 1}, "call", "bool .*; got int"),
    ("process_tmx_async", "x", {"include_tags": 1}, "await", "bool .*; got int"),
    ("process_tmx_async", "x", {"batch_size": 0}, "await", "batch_size must be at least 1"),
    ("extract_tmx_parallel", "x", {"include_tags": 1}, "next", "bool .*; got int"),
    ("extract_tmx_parallel", "x", {"workers": -1, "include_tags": 1}, "next", "workers must"),
    ("extract_tmx_parallel", "x", {"placeholder_syntaxes": 5}, "call", "not iterable"),
    ("import_pavix", "x", {"progress": "no", "include_tags": 1}, "call", "bool .*; got str"),
    ("stream_pavix", 5, {"include_tags": 1}, "call", "'filepath': str .*; got int"),
    # Its path too is checked at the call, before the worker opens the file.
    ("import_pavix_async", 5, {}, "call", "str or os.PathLike object expected; got int"),
    ("import_pavix_json", 5, {}, "call", "'filepath': str or os.PathLike .*; got int"),
    ("import_pavix_json", "x", {"progress": None}, "call", "bool .*; got None"),
    ("import_pavix_json_async", "x", {"inline_placeholders": "no"}, "call", "bool .*; got str"),
    # The source catalogue's path comes first; the target catalogues' paths before any is read.
    ("import_po_targets", 5, {"progress": "no"}, "call", "'source_filepath': str .*; got int"),
    ("import_po_targets", "x", {"progress": "no", "include_tags": 1}, "call", "bool .*; got str"),
    ("import_csv_targets", "x", {"progress": "no", "include_tags": 1}, "call", "bool .*; got str"),
    ("import_csv_targets", "x", {"header_mode": 1}, "call", "str object expected; got int"),
    ("import_xlsx_targets", "x", {"sheet_index": "a"}, "call", "'sheet_index': int .*; got str"),
    ("import_xlsx_targets", 5, {"target_column": "a"}, "call", "unexpected keyword argument"),
]


@pytest.mark.parametrize(("name", "path", "arguments", "stage", "message"), REFUSALS)
def test_a_made_reading_function_refuses_as_the_one_written_before(
    tmp_path, name, path, arguments, stage, message
):
    import asyncio

    from pavix.parsers.tmx.parallel import TmxParallelOptions

    module = next(module for module, names in MADE_READERS.items() if name in names)
    function = getattr(importlib.import_module(module), name)
    if path == "x":
        path = tmp_path / "m.tmx"
        path.write_text(TMX, encoding="utf-8")
        path = str(path)
    positional = {"process_tmx_async": (path, _ignore), "import_po_targets": (path, {})}.get(
        name, (path,)
    )
    if "workers" in arguments:
        arguments = {**arguments, "options": TmxParallelOptions(workers=arguments["workers"])}
        del arguments["workers"]
    if stage == "call":
        with pytest.raises((TypeError, ValueError), match=message):
            function(*positional, **arguments)
        return
    made = function(*positional, **arguments)
    if stage == "never":
        assert made is not None
    elif stage == "next":
        with pytest.raises((TypeError, ValueError), match=message):
            next(made)
    else:
        with pytest.raises((TypeError, ValueError), match=message):
            asyncio.run(made)


def test_process_tmx_async_hands_its_batch_size_and_mode_to_the_batches(tmp_path):
    import asyncio

    from pavix.parsers.tmx.models import TmxParseMode

    path = tmp_path / "m.tmx"
    path.write_text(TMX, encoding="utf-8")
    seen = []

    async def record(batch):
        seen.append([unit.source for _key, unit in batch])

    module = importlib.import_module("pavix._formats.tmx.importing")
    asyncio.run(module.process_tmx_async(str(path), record, batch_size=2, mode=TmxParseMode.FULL))
    assert seen == [["s0", "s1"], ["s2"]]


# ---- the writers: each operation defined once, every public name binding it ---------------

WRITER_ROWS = (*_operations.WRITERS, *_operations.NAMESPACE_WRITERS, *_operations.FROM_JSON)
# The rows that say what their functions do: one per exporter.
EXPORTING = [row for row in WRITER_ROWS if row["exports"]]


def _row_shape(row, *, bound=False):
    """Names, kinds and defaults of a writing row's functions, as the row gives them (without
    the first parameter for a form bound to its document)."""
    parameters = row["parameters"][1:] if bound else row["parameters"]
    positional = inspect.Parameter.POSITIONAL_OR_KEYWORD
    return [
        (name, kind, inspect.Parameter.empty if default is _operations.REQUIRED else default)
        for group, kind in (
            (parameters, positional),
            (row["options"], inspect.Parameter.KEYWORD_ONLY),
        )
        for name, _annotation, default, _check in group
    ]


def _exporter_home(row):
    return "pavix.exporters." + (row["exports"]["package"] or row["exporter"][len("export_") :])


@pytest.mark.parametrize("row", EXPORTING, ids=[row["exporter"] for row in EXPORTING])
def test_an_exporter_takes_its_rows_parameters_and_says_what_its_row_says(row):
    home = importlib.import_module(_exporter_home(row))
    blocking = getattr(home, row["exporter"])
    assert _shape(blocking) == _row_shape(row)
    assert blocking.__doc__ == row["exports"]["doc"]
    assert (blocking.__module__, blocking.__qualname__) == (home.__name__, row["exporter"])
    assert pickle.loads(pickle.dumps(blocking)) is blocking
    assert not inspect.iscoroutinefunction(blocking)
    twin = getattr(home, row["exporter"] + "_async", None)
    if row["exports"]["async_doc"] is None:
        assert twin is None
        return
    assert _shape(twin) == _row_shape(row)
    assert twin.__doc__ == row["exports"]["async_doc"]
    assert (twin.__module__, twin.__qualname__) == (home.__name__, row["exporter"] + "_async")
    assert inspect.iscoroutinefunction(twin)


def _exporter(name):
    # The package's name of an exporter is bound to the function of its home module.
    return getattr(exporters, name).__wrapped__


def _bindings():
    """(public path, what it binds, the one function of its operation) of every name of a
    writing operation, read off the rows."""
    import pavix.export
    import pavix.export.async_
    import pavix.write

    found = []
    for row in _operations.WRITERS:
        name, exporter = row["name"], row["exporter"]
        for owner in (pavix.parse.write, pavix.export, pavix.write, exporters.write):
            found.append((f"{owner.__name__}.{name}", getattr(owner, name), exporter))
        for owner in (pavix.parse.write.async_, pavix.export.async_, exporters.async_):
            found.append((f"{owner.__name__}.{name}", getattr(owner, name), exporter + "_async"))
    for row in _operations.NAMESPACE_WRITERS:
        found.append(
            (f"write.{row['name']}", getattr(exporters.write, row["name"]), row["exporter"])
        )
        twin = row["exporter"] + "_async"
        found.append((f"async_.{row['name']}", getattr(exporters.async_, row["name"]), twin))
    for row in _operations.FROM_JSON:
        suffixes = ("", "_async") if row["exports"]["async_doc"] else ("",)
        for suffix in suffixes:
            bound = getattr(exporters.from_json, row["name"] + suffix)
            found.append((f"from_json.{row['name']}{suffix}", bound, row["exporter"] + suffix))
    names = [(row["name"], row["name"]) for row in _operations.REGENERATORS]
    names += list(_operations.REGENERATOR_ALIASES)
    for name, target in names:
        for suffix in ("", "_async"):
            bound = getattr(pavix.parse.write.regen, name + suffix)
            found.append((f"write.regen.{name}{suffix}", bound, f"regen_{target}{suffix}"))
            regen = importlib.import_module("pavix.exporters.regen")
            found.append(
                (
                    f"exporters.regen.regen_{target}{suffix}",
                    getattr(regen, f"regen_{target}{suffix}"),
                    f"regen_{target}{suffix}",
                )
            )
    return [pytest.param(bound, function, id=path) for path, bound, function in found]


@pytest.mark.parametrize(("bound", "function"), _bindings())
def test_every_public_name_of_a_writing_operation_is_its_one_function(bound, function):
    # A public path is the function itself (a namespace's member) or a name calling it as
    # that path.
    if isinstance(bound, PublicFunction):
        bound = bound.__wrapped__
    assert bound is _exporter(function)


def test_every_writer_row_has_its_namespace_members():
    def members(namespace):
        return sorted(member for member in vars(namespace) if not member.startswith("_"))

    from_json = [
        row["name"] + suffix
        for row in _operations.FROM_JSON
        for suffix in (("", "_async") if row["exports"]["async_doc"] else ("",))
    ]
    assert members(exporters.from_json) == sorted(from_json)
    rows = (*_operations.WRITERS, *_operations.NAMESPACE_WRITERS)
    assert members(exporters.write) == members(exporters.async_) == sorted(r["name"] for r in rows)


@pytest.mark.parametrize(
    "row", _operations.REGENERATORS, ids=[row["name"] for row in _operations.REGENERATORS]
)
def test_a_regeneration_takes_its_rows_parameters(row):
    from pavix.exporters import regen

    for name, awaitable in ((f"regen_{row['name']}", False), (f"regen_{row['name']}_async", True)):
        entry = getattr(regen, name)
        assert _shape(entry) == _row_shape(row), name
        assert (entry.__module__, entry.__qualname__, entry.__doc__) == (regen.__name__, name, None)
        assert inspect.iscoroutinefunction(entry) is awaitable
        assert getattr(exporters, name).__wrapped__ is entry


def test_the_json_i18n_rewrite_takes_its_rows_parameters():
    from pavix.exporters import json_i18n_regen

    for name in json_i18n_regen.__all__:
        function = getattr(json_i18n_regen, name)
        assert _shape(function) == _row_shape(_operations.JSON_I18N_REWRITE), name
        assert (function.__module__, function.__name__) == (json_i18n_regen.__name__, name)
        assert inspect.iscoroutinefunction(function) is name.endswith("_async")


@pytest.mark.parametrize("fmt", ["csv", "xlsx"])
@pytest.mark.parametrize("awaitable", [False, True])
def test_a_tabular_entry_names_a_wrong_document_before_a_wrong_option(fmt, awaitable, tmp_path):
    import asyncio

    from pavix.exporters import regen

    name = f"regen_{fmt}" + ("_async" if awaitable else "")
    entry = getattr(regen, name)
    refusal = "argument 'document' must be a BaseStructure or StreamingStructure; got dict"
    with pytest.raises(TypeError, match=rf"^exporters\.regen\.{name}\(\): {refusal}$"):
        result = entry({}, tmp_path / "in", tmp_path / "out", header_mode=1)
        if awaitable:
            asyncio.run(result)
    assert not (tmp_path / "out").exists()


# ---- the Office operations ---------------------------------------------------------------

OFFICE_EXPORTS = [
    pytest.param(row, suffix, id=f"pavix.office.export_{row['name']}{suffix}")
    for row in _operations.WRITERS
    if row["office"]
    for suffix in ("", "_async")
]


@pytest.mark.parametrize(("row", "suffix"), OFFICE_EXPORTS)
def test_an_office_facade_export_takes_its_rows_parameters_and_documentation(row, suffix):
    # The facade takes the output after the document, and the source package by keyword.
    function = getattr(pavix.office, row["exporter"] + suffix)
    document, _path, source = row["parameters"]
    facade = {
        "parameters": (document, _operations.OFFICE_OUTPUT),
        "options": (source, *row["options"]),
    }
    assert _shape(function) == _row_shape(facade)
    doc = _operations.OFFICE_EXPORT_DOCS["async" if suffix else "blocking"]
    assert function.__doc__ == doc.format(FORMAT=row["name"].upper(), blocking=row["exporter"])
    assert inspect.iscoroutinefunction(function) is bool(suffix)
    assert (function.__module__, function.__qualname__) == (
        "pavix.office.backend",
        row["exporter"] + suffix,
    )


@pytest.fixture
def reinsertions(monkeypatch):
    calls = []
    # The reinsertion every export reaches, once its arguments are checked.
    signature = inspect.signature(backend.OfficeBackend.reinsert_unchecked)
    leading = ("document", "output", "file_format", "source_document", "target_locale", "options")

    def reinsert(*args, **kwargs):
        bound = signature.bind(*args, **kwargs)
        bound.apply_defaults()
        rest = dict(bound.arguments)
        del rest["self"]
        # An export runs cancellable on a worker in its twin; it never refuses what it cannot
        # place (that is a regeneration's choice).
        cancellable = rest.pop("_cancellation") is not None
        assert rest.pop("_refuse_unplaced") is None
        calls.append((*(rest.pop(name) for name in leading), rest))
        calls.append(cancellable)
        return pavix.office.OfficeExportResult(output_path=None, units_written=7)

    monkeypatch.setattr(backend.OfficeBackend, "reinsert_unchecked", reinsert)
    return calls


@pytest.mark.parametrize(
    ("home", "by_position"),
    [("pavix.office", False), ("pavix.exporters.docx", True), ("pavix.exporters.pptx", True)],
)
@pytest.mark.parametrize("suffix", ["", "_async"])
def test_an_office_export_hands_each_argument_to_the_facade_under_its_own_name(
    reinsertions, home, by_position, suffix
):
    formats = [home.rpartition(".")[2]] if by_position else ["docx", "pptx"]
    for fmt in formats:
        reinsertions.clear()
        function = getattr(importlib.import_module(home), f"export_{fmt}{suffix}")
        document, options = BaseStructure("en", "de", {}), pavix.office.OfficeExportOptions()
        source = {f"source_{fmt}": "original." + fmt}
        positional = (document, "out", *source.values()) if by_position else (document, "out")
        keywords = {} if by_position else source
        result = function(
            *positional, target_locale="de", options=options, resolve_placeholders=False, **keywords
        )
        if suffix:
            result = asyncio.run(result)
        assert result.units_written == 7
        expected = (document, "out", fmt, "original." + fmt, "de", options)
        assert reinsertions == [(*expected, {"resolve_placeholders": False}), bool(suffix)]
        # The defaults, as the hand-written functions had them.
        reinsertions.clear()
        result = function(document, "out")
        if suffix:
            asyncio.run(result)
        assert reinsertions[0] == (
            document,
            "out",
            fmt,
            None,
            None,
            None,
            {"resolve_placeholders": True},
        )


@pytest.fixture
def readings(monkeypatch):
    calls = []

    def recorder(form):
        def read(self, *arguments, **named):
            # By name, in the order of the method's parameters.
            calls.append((form, (*arguments, *named.values())))
            return form

        return read

    for form in ("import_document", "stream", "extract_async"):
        monkeypatch.setattr(backend.OfficeBackend, form, recorder(form))
    return calls


@pytest.mark.parametrize("fmt", ["docx", "pptx"])
@pytest.mark.parametrize(
    ("name", "form", "progress"),
    [
        ("import_{}", "import_document", (False,)),
        ("stream_{}", "stream", (True,)),
        ("import_{}_async", "extract_async", ()),
    ],
)
def test_an_office_read_hands_the_projection_to_the_facade_as_one_record(
    readings, fmt, name, form, progress
):
    function = getattr(pavix.office, name.format(fmt))
    options = pavix.office.OfficeImportOptions(max_unit_bytes=10)
    switches = {"progress": progress[0]} if progress else {}
    chosen = dict(
        include_tags=True,
        tag_syntax=TagSyntax.HTML,
        unsupported_tags=UnsupportedTagPolicy.DROP,
        runtime_placeholders=False,
        inline_placeholders=False,
        placeholder_syntaxes=("printf",),
    )
    assert function("in", "en", "de", options=options, **switches, **chosen) == form
    assert readings == [
        (form, ("in", fmt, "en", "de", options, *progress, ProjectionOptions(**chosen)))
    ]
    # The defaults, as the hand-written facade had them.
    readings.clear()
    function("in")
    default_progress = {"import_document": (True,), "stream": (False,)}.get(form, ())
    defaults = ProjectionOptions(
        include_tags=False,
        tag_syntax=TagSyntax.NATIVE,
        unsupported_tags=UnsupportedTagPolicy.ERROR,
        runtime_placeholders=True,
        inline_placeholders=True,
        placeholder_syntaxes=None,
    )
    assert readings == [(form, ("in", fmt, "", None, None, *default_progress, defaults))]
    assert backend.DEFAULT_PROJECTION == defaults  # what a facade call naming none gets
    # An argument that is not what its row takes is refused, naming it, before anything is
    # read: the source and the options too, which the facade used to take as they came.
    call = "office." + name.format(fmt)
    for wrong, message in (
        ({"include_tags": "yes"}, f"{call}(): argument 'include_tags': bool object expected"),
        ({"tag_syntax": "html"}, f"{call}(): argument 'tag_syntax': pavix.types.content.TagSyntax"),
        (
            {"options": {}},
            f"{call}(): argument 'options': pavix.office.options.OfficeImportOptions",
        ),
        ({"source_locale": None}, f"{call}(): argument 'source_locale': str object expected"),
    ):
        readings.clear()
        with pytest.raises(TypeError) as caught:
            function("in", **wrong)
        assert (str(caught.value).startswith(message), readings) == (True, [])
    with pytest.raises(
        TypeError, match=rf"^{re.escape(call)}\(\): argument 'source': str, os.PathLike"
    ):
        function(5)


# A document's own write and regeneration methods: each the function of its name bound to the
# document (TMX and XLIFF with the native writer offered the document first).
_PROXY_METHODS = [
    pytest.param("export", row["name"], pavix.parse.write, id=f"export.{row['name']}")
    for row in _operations.WRITERS
] + [
    pytest.param("regen", name, pavix.parse.write.regen, id=f"regen.{name}")
    for name in (
        *(row["name"] for row in _operations.REGENERATORS),
        *(alias for alias, _target in _operations.REGENERATOR_ALIASES),
    )
]


@pytest.mark.parametrize(("proxy", "name", "module"), _PROXY_METHODS)
def test_a_document_method_is_its_function_bound_to_the_document(proxy, name, module):
    from pavix.data import structure

    document = BaseStructure("en", "de", {})
    # The public path is a name of the format's one function, which the method is too.
    function = getattr(module, name).__wrapped__
    method = getattr(getattr(document, proxy), name)
    assert method.__self__ is document
    assert inspect.unwrap(method.__func__) is function
    assert _shape(method) == _shape(function)[1:]
    assert method.__doc__ == function.__doc__
    # Read from the class, the method wraps the function and shows it as a method.
    cls = structure.ExportProxy if proxy == "export" else structure.RegenProxy
    assert inspect.unwrap(getattr(cls, name)) is function
    assert _shape(getattr(cls, name))[1:] == _shape(method)
    assert list(inspect.signature(getattr(cls, name)).parameters)[0] == "self"


def test_the_document_methods_are_the_writer_and_regeneration_rows():
    from pavix.data.structure import ExportProxy, RegenProxy

    def methods(cls):
        return sorted(name for name, value in vars(cls).items() if not name.startswith("_"))

    assert methods(ExportProxy) == sorted(pavix.parse.write.async_.__all__)
    regen = pavix.parse.write.regen.__all__
    assert methods(RegenProxy) == sorted(name for name in regen if not name.endswith("_async"))


def _idml_packages():
    """The IDML package builder of the IDML reader's tests."""
    path = Path(__file__).resolve().parents[1] / "parsers" / "idml" / "idml_packages.py"
    spec = importlib.util.spec_from_file_location("_idml_packages", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


_PEERS = {
    "docx": "peers/docx/python-docx/tests__test_files__blk-inner-content.docx",
    "pptx": "peers/pptx/python-pptx/features__steps__test_files__txt-text.pptx",
}
_CATALOGUE = "po/glib20.fr.po"


def _original(corpus, folder, fmt):
    """A file of ``fmt``: the glib catalogue, a file the writers made of it, a peer's Office
    package, or a small IDML package."""
    if fmt in _PEERS:
        return corpus / _PEERS[fmt]
    if fmt == "po":
        return corpus / _CATALOGUE
    original = folder / f"original.{fmt}"
    if fmt == "idml":
        packages = _idml_packages()
        body = packages.paragraph(packages.run(packages.text("Open %s files")))
        packages.write_package(original, {"Stories/Story_u1.xml": packages.story(body)})
        return original
    catalogue = pavix.parse.po(str(corpus / _CATALOGUE), "en", "fr", progress=False)
    if fmt in ("json", "json_i18n"):
        # The catalogue's msgids hold dots: only flat keys hold all of them.
        pavix.parse.write.json_i18n(catalogue, original, nested=False)
    else:
        getattr(pavix.parse.write, fmt)(catalogue, original)
    return original


def _read(path, fmt):
    """The document its reader makes of ``path``."""
    if fmt in ("tmx", "xliff"):
        return getattr(pavix.parse, fmt)(str(path))
    if fmt == "po":
        return pavix.parse.po(str(path), "en", "fr", progress=False)
    return getattr(pavix.parse, "json_i18n" if fmt == "json" else fmt)(str(path), "en", "fr")


def _written(path):
    """What a reader finds in an output: the cells of a workbook (read by openpyxl: the
    package holds the time it was written), the members of any other ZIP package (whose
    entry times differ between two writes), the XML tree of TMX and XLIFF (canonical,
    without the blank text between elements and the name of the file written), the bytes
    otherwise."""
    if path.suffix == ".xlsx":
        openpyxl = pytest.importorskip("openpyxl")
        workbook = openpyxl.load_workbook(path)
        return {sheet.title: list(sheet.iter_rows(values_only=True)) for sheet in workbook}
    if zipfile.is_zipfile(path):
        with zipfile.ZipFile(path) as package:
            return {name: package.read(name) for name in sorted(package.namelist())}
    if path.suffix in (".tmx", ".xliff"):
        etree = pytest.importorskip("lxml.etree")
        tree = etree.parse(str(path))
        for file in tree.iter("{*}file"):
            file.attrib.pop("original", None)
        _drop_layout(tree.getroot())
        return etree.tostring(tree, method="c14n2")
    return path.read_bytes()


# Where text is content: blank text there is kept.
_TEXT_ELEMENTS = frozenset({"source", "target", "seg", "note", "prop", "context"})


def _drop_layout(element):
    """Removes the blank text between the elements of an interchange file outside its texts:
    the indentation one writer adds and another does not."""
    if element.tag.rpartition("}")[2] in _TEXT_ELEMENTS:
        return
    if len(element) and not (element.text or "").strip():
        element.text = None
    for child in element:
        if not (child.tail or "").strip():
            child.tail = None
        _drop_layout(child)


def _outputs(folder, fmt):
    """Two outputs of the same name in two folders, one for each road."""
    paths = []
    for road in ("method", "function"):
        (folder / road).mkdir()
        paths.append(folder / road / f"out.{fmt}")
    return paths


# (format, what the document is read from, the source the method takes, its options)
EXPORT_ROADS = [
    ("po", "po", False, {}),
    ("po", "po", False, {"resolve_placeholders": False}),
    ("csv", "po", False, {"include_id": False, "include_comment": False}),
    ("xlsx", "po", False, {"column_order": ("target", "source"), "header_style": "locale"}),
    ("tmx", "po", False, {}),
    ("tmx", "po", False, {"resolve_placeholders": False}),
    ("tmx", "csv", False, {}),
    ("xliff", "po", False, {}),
    ("xliff", "po", False, {"group_by_resource": True}),
    ("xliff", "csv", False, {}),
    ("json", "po", False, {"nested": False}),
    # The catalogue's msgids hold dots: only flat keys hold all of them.
    ("json_i18n", "po", False, {"nested": False}),
    ("pavix", "po", False, {}),
    ("html", "po", False, {}),
    ("idml", "idml", True, {}),
    ("docx", "docx", True, {"target_locale": "fr"}),
    ("pptx", "pptx", True, {}),
]


@pytest.mark.parametrize(("fmt", "read_from", "with_source", "options"), EXPORT_ROADS)
def test_a_document_writes_what_the_write_function_writes(
    corpus, tmp_path, fmt, read_from, with_source, options
):
    original = _original(corpus, tmp_path, read_from)
    document = _read(original, read_from)
    sources = (str(original),) if with_source else ()
    by_method, by_function = _outputs(tmp_path, fmt)
    answer = getattr(document.export, fmt)(str(by_method), *sources, **options)
    expected = getattr(pavix.parse.write, fmt)(document, by_function, *sources, **options)
    assert _written(by_method) == _written(by_function)
    if fmt in _PEERS:
        assert answer.warnings == expected.warnings
    else:
        assert answer is expected is None


@pytest.mark.parametrize("fmt", ["tmx", "xliff"])
def test_a_catalogue_written_as_interchange_gets_its_placeholders_back(corpus, tmp_path, fmt):
    polib = pytest.importorskip("polib")
    etree = pytest.importorskip("lxml.etree")
    output = tmp_path / f"out.{fmt}"
    document = _read(corpus / _CATALOGUE, "po")
    getattr(document.export, fmt)(str(output))
    element = "seg" if fmt == "tmx" else "{*}target"
    written = {"".join(node.itertext()) for node in etree.parse(str(output)).iter(element)}
    translated = [
        entry.msgstr
        for entry in polib.pofile(str(corpus / _CATALOGUE))
        if entry.translated() and not entry.msgid_plural and "%" in entry.msgstr
    ]
    assert translated and [text for text in translated if text not in written] == []


# (format, options): the document is read from the original it regenerates.
REGEN_ROADS = [
    ("po", {"target_locale": "fr"}),
    ("xliff", {}),
    ("tmx", {"resolve_placeholders": False}),
    ("csv", {"source_locale": "en", "preserve_extra_columns": False}),
    ("xlsx", {"target_locale": "fr", "preserve_extra_columns": False}),
    ("json", {"indent": 4}),
    ("json_i18n", {}),
    ("html", {}),
    ("idml", {}),
    ("docx", {}),
    ("pptx", {"target_locale": "fr"}),
]


@pytest.mark.parametrize(("fmt", "options"), REGEN_ROADS)
def test_a_document_regenerates_what_the_regeneration_function_writes(
    corpus, tmp_path, fmt, options
):
    original = _original(corpus, tmp_path, fmt)
    document = _read(original, fmt)
    by_method, by_function = _outputs(tmp_path, fmt)
    answer = getattr(document.regen, fmt)(str(original), str(by_method), **options)
    expected = getattr(pavix.parse.write.regen, fmt)(document, original, by_function, **options)
    assert _written(by_method) == _written(by_function)
    if fmt in _PEERS:
        assert answer.warnings == expected.warnings
    else:
        assert answer is expected is None


@pytest.mark.parametrize(
    ("name", "doc"),
    [
        ("iter_rendered", "A lazy sequence of the markup pieces of ``segment`` in ``syntax``, one"),
        ("render_segment", "The markup of ``segment`` in ``syntax``, in one piece."),
    ],
)
def test_a_rendering_made_from_the_projection_row_is_the_one_written_by_hand(name, doc):
    from pavix.types import content

    function = getattr(content, name)
    default = "<UnsupportedTagPolicy.ERROR: 'error'>"
    assert str(inspect.signature(function)) == (
        f"(segment, syntax, *, native_syntax, unsupported_tags={default})"
    )
    assert function.__doc__.startswith(doc)
    assert (function.__module__, function.__qualname__) == ("pavix.types.content", name)


# The translation memory's reading operations as they were written by hand: parameters (after
# ``self``) and what the blocking form gives; the awaitable form gives a coroutine of it.
MEMORY_OPERATIONS = [
    ("setup", "partitioned: 'bool' = True", "None"),
    (
        "reindex_placeholders",
        "*, batch_size: 'int' = 1000, max_batch_bytes: 'int' = 16777216",
        "int",
    ),
    (
        "load",
        "document: 'Structure', *, batch_size: 'int' = 5000, max_batch_bytes: 'int' = 16777216, "
        "project: 'str' = '', domain: 'str' = '', progress: 'bool' = True",
        "LoadStats",
    ),
    (
        "unit",
        "unit_key: 'str', *, source_locale: 'str' = '', target_locale: 'str' = '', "
        "include_tags: 'bool' = True",
        "Data",
    ),
    (
        "to_document",
        "*, source_locale: 'str', target_locale: 'str', include_tags: 'bool' = True",
        "BaseStructure",
    ),
    (
        "to_multilingual_document",
        "*, source_locale: 'str', target_locales: 'Any' = (), include_tags: 'bool' = True",
        "BaseStructure",
    ),
]


def _document():
    from pavix.data.structure import BaseStructure

    return BaseStructure(source_locale="en", target_locale="de", data={})


DOCUMENT = _document()


def _memory():
    from pavix.db.operations import TranslationMemory

    return TranslationMemory(None, False)


@pytest.mark.parametrize(("name", "parameters", "returns"), MEMORY_OPERATIONS)
def test_a_memory_operation_and_its_blocking_twin_keep_their_signatures(name, parameters, returns):
    from pavix.db.operations import TranslationMemory

    awaitable = getattr(TranslationMemory, name)
    blocking = getattr(TranslationMemory, name + "_sync")
    assert str(inspect.signature(awaitable)) == (
        f"(self, {parameters}) -> 'Coroutine[Any, Any, {returns}]'"
    )
    assert str(inspect.signature(blocking)) == f"(self, {parameters}) -> '{returns}'"
    assert awaitable.__qualname__ == f"TranslationMemory.{name}"
    assert blocking.__module__ == "pavix.db.operations"
    assert awaitable.__doc__ is None and blocking.__doc__ is None
    assert not inspect.iscoroutinefunction(awaitable)
    assert not inspect.iscoroutinefunction(blocking)


MATCH_PARAMETERS = (
    "*, source: 'str', source_locale: 'str', target_locale: 'str', previous_source: 'str' = '', "
    "next_source: 'str' = '', limit: 'int' = 5, threshold: 'float' = 0.5, "
    "source_tags: 'Tags | None' = None, tag_signature: 'TagSignature | None' = None, "
    "require_tags: 'bool' = False, placeholder_syntaxes: 'Iterable[str] | None' = None"
)


@pytest.mark.parametrize(
    ("name", "parameters", "returns", "doc"),
    [
        (
            "match",
            MATCH_PARAMETERS,
            "list[MatchResult]",
            "The best stored matches of one source text, applicable ones first.",
        ),
        (
            "match_batch",
            "inputs: 'Iterable[MatchInput]', *, limit: 'int' = 5, threshold: 'float' = 0.5, "
            "progress: 'bool' = True",
            "list[list[MatchResult]]",
            "The results of every input, in input order; in pipeline mode on one connection.",
        ),
    ],
)
def test_the_match_searches_keep_their_signatures_and_documentation(name, parameters, returns, doc):
    from pavix.db.operations import TranslationMemory

    awaitable = getattr(TranslationMemory, name)
    blocking = getattr(TranslationMemory, name + "_sync")
    assert str(inspect.signature(awaitable)) == (
        f"(self, {parameters}) -> 'Coroutine[Any, Any, {returns}]'"
    )
    assert str(inspect.signature(blocking)) == f"(self, {parameters}) -> '{returns}'"
    assert (awaitable.__doc__, blocking.__doc__) == (doc, f"Blocking twin of `{name}`.")
    assert blocking.__qualname__ == f"TranslationMemory.{name}_sync"
    assert blocking.__module__ == "pavix.db.operations"


def test_the_memory_stream_keeps_its_signature():
    from pavix.db.operations import TranslationMemory

    assert str(inspect.signature(TranslationMemory.stream)) == (
        "(self, *, source_locale: 'str', target_locale: 'str', include_tags: 'bool' = True, "
        "batch_size: 'int' = 1000) -> 'TranslationMemoryStream'"
    )


@pytest.mark.parametrize(
    ("call", "entry", "expected"),
    [
        (lambda m: m.setup_sync(), "_setup", (True,)),
        (lambda m: m.setup_sync(False), "_setup", (False,)),
        (
            lambda m: m.reindex_placeholders_sync(batch_size=3),
            "_reindex_placeholders",
            (3, 16 * 1024 * 1024),
        ),
        (
            lambda m: m.load_sync(DOCUMENT, max_batch_bytes=9, domain="d", progress=False),
            "_load",
            (DOCUMENT, 5000, 9, "", "d", False),
        ),
        (
            lambda m: m.match_sync(
                source="s", source_locale="en", target_locale="de", next_source="n", limit=2
            ),
            "_match",
            ("s", "en", "de", "", "n", 2, 0.5, None, None, False, None),
        ),
        (
            lambda m: m.match_sync(
                source="s",
                source_locale="en",
                target_locale="de",
                previous_source="p",
                threshold=0.25,
                tag_signature=(),
                require_tags=True,
                placeholder_syntaxes=("printf",),
            ),
            "_match",
            ("s", "en", "de", "p", "", 5, 0.25, None, (), True, ["printf"]),
        ),
        (
            lambda m: m.match_batch_sync([], threshold=1, progress=False),
            "_match_batch",
            ([], 5, 1, False),
        ),
        (lambda m: m.unit_sync("k"), "_unit", ("k", "", "", True)),
        (
            lambda m: m.unit_sync("k", source_locale="en", target_locale="de", include_tags=False),
            "_unit",
            ("k", "en", "de", False),
        ),
        (
            lambda m: m.to_document_sync(source_locale="en", target_locale="de"),
            "_to_document",
            ("en", "de", True),
        ),
        (
            lambda m: m.to_document_sync(
                source_locale="en", target_locale="de", include_tags=False
            ),
            "_to_document",
            ("en", "de", False),
        ),
        (
            lambda m: m.to_multilingual_document_sync(source_locale="en"),
            "_to_multilingual_document",
            ("en", (), True),
        ),
        (
            lambda m: m.to_multilingual_document_sync(
                source_locale="en", target_locales="de", include_tags=False
            ),
            "_to_multilingual_document",
            ("en", ("de",), False),
        ),
        (
            lambda m: m.to_multilingual_document_sync(
                source_locale="en", target_locales=iter(["de", "fr"])
            ),
            "_to_multilingual_document",
            ("en", ("de", "fr"), True),
        ),
    ],
)
def test_a_memory_operation_hands_every_argument_to_its_entry(monkeypatch, call, entry, expected):
    from pavix.db.operations import TranslationMemory
    from pavix.db.search.matching_search import MatchSearch

    # A match's search is the one the handle holds.
    owner = MatchSearch if entry == "_match" else TranslationMemory
    real = inspect.signature(getattr(owner, entry))

    async def recorded(self, *arguments, **named):
        # Each argument under the name of the entry's own parameter.
        return tuple(real.bind(self, *arguments, **named).arguments.values())[1:]

    monkeypatch.setattr(owner, entry, recorded)
    assert call(_memory()) == expected


def test_the_memory_stream_takes_every_argument():
    stream = _memory().stream(
        source_locale="en", target_locale="de", include_tags=False, batch_size=7
    )
    assert (
        stream._source_locale,
        stream._target_locale,
        stream._include_tags,
        stream._batch_size,
    ) == ("en", "de", False, 7)
    assert _memory().stream(source_locale="en", target_locale="de")._include_tags is True


NUL = "PostgreSQL cannot store it"
MATCH_ARGUMENTS = {"source": "s", "source_locale": "en", "target_locale": "de"}


@pytest.mark.parametrize(
    ("name", "args", "keywords", "error", "message"),
    [
        ("setup", (1,), {}, TypeError, "partitioned: bool object expected; got int"),
        ("reindex_placeholders", (), {"max_batch_bytes": 1.5}, TypeError, "max_batch_bytes: int"),
        ("load", ({},), {}, TypeError, "document: Structure object expected; got dict"),
        ("load", (DOCUMENT,), {"batch_size": "x", "progress": 1}, TypeError, "batch_size: int"),
        ("load", (DOCUMENT,), {"domain": b""}, TypeError, "domain: str object"),
        ("match", (), {**MATCH_ARGUMENTS, "source": "s\0"}, ValueError, "source holds U\\+0000"),
        (
            "match",
            (),
            {**MATCH_ARGUMENTS, "require_tags": 1, "placeholder_syntaxes": [1]},
            TypeError,
            "require_tags has the wrong type: int",
        ),
        ("match_batch", ([],), {"limit": "1"}, TypeError, "limit must be int, not str"),
        ("unit", (1,), {}, TypeError, "unit_key: str object expected; got int"),
        ("unit", ("k",), {"target_locale": None}, TypeError, "target_locale: str object"),
        ("unit", ("k",), {"include_tags": 1}, TypeError, "include_tags: bool object"),
        (
            "unit",
            ("k",),
            {"source_locale": "a\0"},
            ValueError,
            f"source_locale holds U\\+0000; {NUL}",
        ),
        # Every type is checked before any text is refused.
        ("unit", ("k\0",), {"include_tags": 1}, TypeError, "include_tags: bool object"),
        (
            "to_document",
            (),
            {"source_locale": "e\0", "target_locale": "d\0"},
            ValueError,
            "source_locale holds U\\+0000",
        ),
        (
            "to_multilingual_document",
            (),
            {"source_locale": "en", "target_locales": [1]},
            TypeError,
            "target_locales: iterable of str object expected; got int",
        ),
        # The locales are checked after the switch, and before the source locale's text.
        (
            "to_multilingual_document",
            (),
            {"source_locale": "en", "include_tags": 0, "target_locales": [1]},
            TypeError,
            "include_tags: bool object",
        ),
        (
            "to_multilingual_document",
            (),
            {"source_locale": "e\0", "target_locales": ["a\0"]},
            ValueError,
            "target_locales holds U\\+0000",
        ),
        (
            "to_multilingual_document",
            (),
            {"source_locale": "en", "target_locales": 5},
            TypeError,
            "'int' object is not iterable",
        ),
    ],
)
@pytest.mark.parametrize("blocking", [False, True])
def test_a_memory_operation_refuses_as_it_did(name, args, keywords, error, message, blocking):
    memory = _memory()
    with pytest.raises(error, match=f"^{message}"):
        getattr(memory, name + ("_sync" if blocking else ""))(*args, **keywords)


@pytest.mark.parametrize(
    ("keywords", "error", "message"),
    [
        (
            {"source_locale": "en", "target_locale": "de", "batch_size": "x"},
            TypeError,
            "batch_size: int",
        ),
        (
            {"source_locale": "en", "target_locale": "de", "batch_size": 0},
            ValueError,
            "batch_size must be at least 1",
        ),
        ({"source_locale": 1, "target_locale": "de"}, TypeError, "source_locale: str"),
        (
            {"source_locale": "en", "target_locale": "de", "include_tags": 2},
            TypeError,
            "include_tags: bool",
        ),
    ],
)
def test_the_memory_stream_refuses_as_it_did(keywords, error, message):
    with pytest.raises(error, match=f"^{message}"):
        _memory().stream(**keywords)


# ---- the facade's JSONL forms and output ----------------------------------------------------

_JSONL_HEAD = (
    "(filepath: str | os.PathLike[str], output: str | os.PathLike[str], context: object = None"
)
FACADE_SIGNATURES = [
    ("to_json", False, _JSONL_HEAD + ", **options: object) -> str"),
    ("to_jsonl", False, _JSONL_HEAD + ", **options: object) -> str"),
    ("to_json_async", True, _JSONL_HEAD + ", **options: object) -> str"),
    (
        "to_jsonl_async",
        True,
        _JSONL_HEAD + ", *, include_tags: bool = False, tag_syntax: pavix.types.content.TagSyntax"
        " = <TagSyntax.NATIVE: 'native'>, unsupported_tags: pavix.types.content."
        "UnsupportedTagPolicy = <UnsupportedTagPolicy.ERROR: 'error'>, runtime_placeholders: "
        "bool = True, inline_placeholders: bool = True, placeholder_syntaxes: collections.abc."
        "Sequence[str] | None = None) -> str",
    ),
    (
        "output",
        False,
        "(self, filepath: str | os.PathLike[str], *, resolve_placeholders: bool = True) -> None",
    ),
]


@pytest.mark.parametrize(("name", "asynchronous", "signature"), FACADE_SIGNATURES)
def test_the_facade_forms_keep_their_signatures(name, asynchronous, signature):
    from pavix.logic import Pavix

    method = getattr(Pavix, name)
    assert str(inspect.signature(method)) == signature
    assert inspect.iscoroutinefunction(method) is asynchronous
    assert method.__qualname__ == f"Pavix.{name}" and method.__module__ == "pavix.logic"
    assert isinstance(inspect.getattr_static(Pavix, name), classmethod) is name.startswith("to_")


JSONL_DEFAULTS = {
    "include_tags": False,
    "tag_syntax": TagSyntax.NATIVE,
    "unsupported_tags": UnsupportedTagPolicy.ERROR,
    "runtime_placeholders": True,
    "inline_placeholders": True,
    "placeholder_syntaxes": None,
}


@pytest.mark.parametrize(
    ("name", "args", "keywords"),
    [
        ("to_jsonl_async", ("in.po", "out"), {}),
        ("to_jsonl_async", ("in.po", "out", "ctx"), {"placeholder_syntaxes": ("icu",)}),
        ("to_jsonl", ("in.po", "out", "ctx"), {"include_tags": True}),
        ("to_json", ("in.po", "out"), {"tag_syntax": TagSyntax.HTML}),
        ("to_json_async", ("in.po", "out"), {"unsupported_tags": UnsupportedTagPolicy.DROP}),
        ("to_jsonl", ("in.po", "out"), {"runtime_placeholders": False}),
        ("to_json", ("in.po", "out"), {"inline_placeholders": False}),
    ],
)
def test_a_facade_jsonl_form_hands_every_argument_to_the_stream_writer(
    monkeypatch, name, args, keywords
):
    from pavix._formats.jsonl import writer as jsonl_writer
    from pavix._reading.projection import ProjectionOptions
    from pavix.logic import Pavix

    async def recorded(*arguments, **options):
        return arguments, {**JSONL_DEFAULTS, **options}

    async def recorded_record(filepath, output, context, projection):
        # The form that takes the options by name hands them on checked, as their record.
        return (filepath, output, context), projection

    monkeypatch.setattr(jsonl_writer, "write_pavix_json_stream", recorded)
    monkeypatch.setattr(jsonl_writer, "_write_checked_by_caller", recorded_record)
    result = getattr(Pavix, name)(*args, **keywords)
    if inspect.iscoroutine(result):
        result = asyncio.run(result)
    context = args[2] if len(args) > 2 else None
    options = {**JSONL_DEFAULTS, **keywords}
    if name == "to_jsonl_async":
        options = ProjectionOptions(**options)
    assert result == ((*args[:2], context), options)


@pytest.mark.parametrize(
    ("suffix", "writer", "keywords", "resolve"),
    [(".po", "po", {}, True), (".xlf", "xliff", {"resolve_placeholders": False}, False)],
)
def test_the_facade_output_hands_its_switch_to_the_writing_body(
    monkeypatch, tmp_path, suffix, writer, keywords, resolve
):
    # The body itself, unchecked: the facade's row has checked the switch.
    from pavix.logic import Pavix

    calls = []
    module = importlib.import_module(f"pavix._formats.{writer}.writer")
    monkeypatch.setattr(module, "_export", lambda **arguments: calls.append(arguments))
    path = tmp_path / f"out{suffix}"
    assert Pavix(DOCUMENT).output(path, **keywords) is None
    [arguments] = calls
    assert (arguments["document"], arguments["filepath"]) == (DOCUMENT, path)
    assert (arguments["resolve_placeholders"], arguments["cancellation"]) == (resolve, None)


# ---- the memory's connection ----------------------------------------------------------------

_CONNECT_PARAMETERS = (
    "(uri: str, *, reader_uri: str | None = None, pool_size: int = 4, min_size: int = 2, "
    "password: str | None = None, password_factory: collections.abc.Callable[[], str] | None = "
    "None, ssl: bool = False, pipeline: bool = True, timeout: float = 30.0) -> "
)


@pytest.mark.parametrize(
    ("name", "returns", "doc"),
    [
        (
            "connect",
            "collections.abc.Awaitable[pavix.db.operations.TranslationMemory]",
            "Opens and checks the pools and returns the handle that owns them (awaitable).",
        ),
        ("connect_sync", "pavix.db.operations.TranslationMemory", "The blocking twin of connect."),
    ],
)
def test_connect_and_its_blocking_twin_keep_their_signatures(name, returns, doc):
    from pavix.db import connection

    function = getattr(connection, name)
    assert str(inspect.signature(function)) == _CONNECT_PARAMETERS + returns
    assert function.__doc__.startswith(doc)
    assert (function.__module__, function.__qualname__) == ("pavix.db.connection", name)
    assert not inspect.iscoroutinefunction(function)


_CONNECT_DEFAULTS = ("u", None, 4, 2, None, None, False, True, 30.0)


@pytest.mark.parametrize("blocking", [False, True])
@pytest.mark.parametrize(
    ("keywords", "expected"),
    [
        ({}, _CONNECT_DEFAULTS),
        (
            {
                "reader_uri": "r",
                "pool_size": 9,
                "min_size": 0,
                "password": "p",
                "ssl": True,
                "pipeline": False,
                "timeout": 2,
            },
            ("u", "r", 9, 0, "p", None, True, False, 2),
        ),
        ({"password_factory": str}, ("u", None, 4, 2, None, str, False, True, 30.0)),
    ],
)
def test_connect_hands_every_argument_to_the_connection(monkeypatch, blocking, keywords, expected):
    from pavix.db import connection

    async def recorded(**arguments):
        return tuple(arguments.values())

    monkeypatch.setattr(connection, "_connect", recorded)
    monkeypatch.setattr(connection, "_connect_blocking", asyncio.run)
    call = connection.connect_sync if blocking else connection.connect
    result = call("u", **keywords)
    assert (result if blocking else asyncio.run(result)) == expected


@pytest.mark.parametrize("blocking", [False, True])
@pytest.mark.parametrize(
    ("keywords", "message"),
    [({"pool_size": "4"}, "pool_size: int"), ({"timeout": None}, "timeout: float")],
)
def test_connect_refuses_a_wrong_argument_at_the_call(blocking, keywords, message):
    from pavix.db import connection

    call = connection.connect_sync if blocking else connection.connect
    with pytest.raises(TypeError, match=f"^{message}"):
        call("postgresql:///none", **keywords)


# ---- the Office reading facade ----------------------------------------------------------------

_OFFICE_SOURCE = (
    "(self, source: 'Any', file_format: 'str', source_locale: 'str', target_locale: "
    "'str | None', options: 'Any' = None, "
)
_OFFICE_PROJECTION = "projection: 'ProjectionOptions | None' = None"
OFFICE_BACKEND_FORMS = [
    (
        "extract",
        _OFFICE_PROJECTION + ", *, _consumed_on_this_thread: 'bool' = True) -> "
        "'Iterator[ExtractItem]'",
    ),
    ("stream", "progress: 'bool' = False, " + _OFFICE_PROJECTION + ") -> 'StreamingStructure'"),
    ("extract_async", _OFFICE_PROJECTION + ") -> 'AsyncExtractionBridge[ExtractItem]'"),
    ("import_document", "progress: 'bool' = True, " + _OFFICE_PROJECTION + ") -> 'BaseStructure'"),
]


@pytest.mark.parametrize(("name", "tail"), OFFICE_BACKEND_FORMS)
def test_the_office_facade_forms_keep_their_signatures(name, tail):
    method = getattr(backend.OfficeBackend, name)
    assert str(inspect.signature(method)) == _OFFICE_SOURCE + tail
    assert method.__qualname__ == f"OfficeBackend.{name}"
    assert method.__module__ == "pavix._formats._shared.office.backend"
    assert method.__doc__ is None
    # The extraction is lazy: nothing is opened before the first unit is asked for.
    assert inspect.isgeneratorfunction(method) is (name == "extract")


_OFFICE_POSITIONAL = ("src", "docx", "en", "de")
_OPTIONS = object()
_PROJECTION = object()


@pytest.mark.parametrize(
    ("name", "args", "keywords", "expected"),
    [
        (
            "extract",
            (),
            {},
            {"options": None, "projection": None, "_consumed_on_this_thread": True},
        ),
        (
            "extract",
            (_OPTIONS, _PROJECTION),
            {"_consumed_on_this_thread": False},
            {"options": _OPTIONS, "projection": _PROJECTION, "_consumed_on_this_thread": False},
        ),
        ("stream", (), {}, {"options": None, "progress": False, "projection": None}),
        (
            "stream",
            (_OPTIONS, True),
            {"projection": _PROJECTION},
            {"options": _OPTIONS, "progress": True, "projection": _PROJECTION},
        ),
        ("extract_async", (), {}, {"options": None, "projection": None}),
        (
            "extract_async",
            (),
            {"options": _OPTIONS, "projection": _PROJECTION},
            {"options": _OPTIONS, "projection": _PROJECTION},
        ),
        ("import_document", (), {}, {"options": None, "progress": True, "projection": None}),
        (
            "import_document",
            (_OPTIONS, False, _PROJECTION),
            {},
            {"options": _OPTIONS, "progress": False, "projection": _PROJECTION},
        ),
    ],
)
def test_an_office_facade_form_hands_every_argument_to_its_work(
    monkeypatch, name, args, keywords, expected
):
    calls = []

    def work(self, **arguments):
        calls.append((self, arguments))
        return iter(["done"])

    monkeypatch.setattr(backend.OfficeBackend, "_" + name, work)
    facade = backend.OfficeBackend()
    result = getattr(facade, name)(*_OFFICE_POSITIONAL, *args, **keywords)
    # The extraction starts its work at the first unit asked for.
    assert (calls == []) is (name == "extract")
    assert list(result) == ["done"]
    names = ("source", "file_format", "source_locale", "target_locale")
    located = dict(zip(names, _OFFICE_POSITIONAL, strict=True))
    assert calls == [(facade, {**located, **expected})]


_INTERFACE_TAILS = {
    "extract": "",
    "stream": "progress: 'bool' = False, ",
    "extract_async": "",
    "import_document": "progress: 'bool' = True, ",
}


@pytest.mark.parametrize(("name", "tail"), _INTERFACE_TAILS.items())
def test_the_office_interface_keeps_its_abstract_forms(name, tail):
    from pavix._formats._shared.office.protocols import OfficeBackendProtocol

    method = getattr(OfficeBackendProtocol, name)
    assert str(inspect.signature(method)) == (
        _OFFICE_SOURCE + tail + "**projection: 'Any') -> 'Any'"
    )
    assert method.__qualname__ == f"OfficeBackendProtocol.{name}"
    assert method.__module__ == "pavix._formats._shared.office.protocols"
    assert getattr(method, "__isabstractmethod__", False)
    # A backend that leaves this one form out cannot be made.
    written = {other: lambda self: None for other in _INTERFACE_TAILS if other != name}
    partial = type("Partial", (OfficeBackendProtocol,), written)
    with pytest.raises(TypeError, match=f"abstract method '?{name}'?"):
        partial()
    type("Whole", (OfficeBackendProtocol,), {**written, name: lambda self: None})()
