"""The public functions made from the operation rows agree with what they call: a forwarder
takes the parameters of its importer, a write function those of its exporter, and the
awaitable twin those of the blocking form."""

import functools
import importlib
import inspect

import hand_written_facade
import hand_written_readers
import pytest

import pavix.parse
import pavix.parse.async_
import pavix.parse.write
import pavix.parse.write.async_
import pavix.stream
import pavix.stream.async_
from pavix import exporters


def _shape(function):
    """Names, kinds and defaults: what a caller of ``function`` relies on."""
    return [
        (parameter.name, parameter.kind, parameter.default)
        for parameter in inspect.signature(function).parameters.values()
    ]


def _forwarders():
    found = []
    for module in (pavix.parse, pavix.parse.async_, pavix.stream, pavix.stream.async_):
        for name in module.__all__:
            forwards_to = getattr(getattr(module, name), "__forwards_to__", None)
            if forwards_to is not None and forwards_to[0] == "pavix.importers":
                found.append(pytest.param(module, name, id=f"{module.__name__}.{name}"))
    return found


@pytest.mark.parametrize(("module", "name"), _forwarders())
def test_a_reading_forwarder_takes_the_parameters_of_its_importer(module, name):
    forwarder = getattr(module, name)
    target_module, target_name, _rows = forwarder.__forwards_to__
    target = getattr(importlib.import_module(target_module), target_name)
    assert _shape(forwarder) == _shape(target)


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
    "pavix.importers._targets": (
        "import_po_targets",
        "import_csv_targets",
        "import_xlsx_targets",
    ),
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
# not at all) and how: the checks of the hand-written functions, in their order (an
# import's progress switch, the projection options, then the path) and at their time.
REFUSALS = [
    ("import_tmx", "x", {"progress": "no", "include_tags": 1}, "call", "bool .*; got str"),
    ("import_tmx", 5, {"include_tags": "no"}, "call", "bool .*; got str"),
    ("stream_tmx_parallel", 5, {}, "call", "str object expected; got int"),
    ("import_tmx_parallel", "x", {"progress": 1}, "call", "bool .*; got int"),
    ("import_tmx_async", "x", {"tag_syntax": "bogus"}, "call", "TagSyntax object expected"),
    ("import_tmx_batches_async", "x", {"batch_size": 0}, "never", None),
    ("import_tmx_batches_async", "x", {"include_tags": 1}, "call", "bool .*; got int"),
    ("process_tmx_async", "x", {"include_tags": 1}, "await", "bool .*; got int"),
    ("process_tmx_async", "x", {"batch_size": 0}, "await", "batch_size must be at least 1"),
    ("extract_tmx_parallel", "x", {"include_tags": 1}, "next", "bool .*; got int"),
    ("extract_tmx_parallel", "x", {"workers": -1, "include_tags": 1}, "next", "workers must"),
    ("extract_tmx_parallel", "x", {"placeholder_syntaxes": 5}, "call", "not iterable"),
    ("import_pavix", "x", {"progress": "no", "include_tags": 1}, "call", "bool .*; got str"),
    ("stream_pavix", 5, {"include_tags": 1}, "call", "bool .*; got int"),
    ("import_pavix_async", 5, {}, "never", None),
    ("import_pavix_json", 5, {}, "call", "expected str, bytes or os.PathLike"),
    ("import_pavix_json", "x", {"progress": None}, "call", "bool .*; got None"),
    ("import_pavix_json_async", "x", {"inline_placeholders": "no"}, "call", "bool .*; got str"),
    # The catalogues' progress switch is checked by their import, after the projection.
    ("import_po_targets", 5, {"progress": "no", "include_tags": 1}, "call", "bool .*; got int"),
    ("import_csv_targets", 5, {"progress": "no", "include_tags": 1}, "call", "bool .*; got str"),
    ("import_csv_targets", 5, {"header_mode": 1}, "call", "str object expected; got int"),
    ("import_xlsx_targets", 5, {"sheet_index": "a"}, "call", "expected int, got str"),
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
