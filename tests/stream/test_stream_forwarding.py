"""The stream module and its asynchronous twin forward to the pipeline's stream and
asynchronous import functions, and write JSONL unit streams."""

import asyncio
import inspect
import json
import subprocess
import sys

import pytest
from _public_tables import CSV, PO_MODE, TAIL, TMX_POSITIONAL, XLSX, detection_double

import pavix.importers
from pavix import stream
from pavix.stream import async_ as stream_async

OFFICE = {"options": None, "progress": False}

BLOCKING = [
    ("pavix", "stream_pavix", (), TAIL),
    ("pavix_json", "stream_pavix_json", (), TAIL),
    ("file", "stream_file", (), TAIL),
    ("tmx", "stream_tmx", TMX_POSITIONAL, TAIL),
    ("tmx_parallel", "stream_tmx_parallel", (*TMX_POSITIONAL, None), TAIL),
    ("xliff", "stream_xliff", (), TAIL),
    ("csv", "stream_csv", ("", None), {**CSV, **TAIL}),
    ("xlsx", "stream_xlsx", ("", None), {**XLSX, **TAIL}),
    ("html", "stream_html", ("", None), TAIL),
    ("json_i18n", "stream_json_i18n", ("", None, None, None), TAIL),
    ("idml", "stream_idml", ("", None), TAIL),
    ("po", "stream_po", ("", None), {**PO_MODE, **TAIL}),
    ("docx", "stream_docx", ("", None), {**OFFICE, **TAIL}),
    ("pptx", "stream_pptx", ("", None), {**OFFICE, **TAIL}),
]
ASYNCHRONOUS = [
    ("pavix", "import_pavix_async", (), TAIL),
    ("pavix_json", "import_pavix_json_async", (), TAIL),
    ("file", "import_file_async", (), TAIL),
    ("tmx", "import_tmx_async", TMX_POSITIONAL, TAIL),
    (
        "tmx_batches",
        "import_tmx_batches_async",
        TMX_POSITIONAL[:3],
        {"batch_size": 1000, "mode": TMX_POSITIONAL[3], **TAIL},
    ),
    ("xliff", "import_xliff_async", (), TAIL),
    ("csv", "import_csv_async", ("", None), {**CSV, **TAIL}),
    ("xlsx", "import_xlsx_async", ("", None), {**XLSX, **TAIL}),
    ("html", "import_html_async", ("", None), TAIL),
    ("json_i18n", "import_json_i18n_async", ("", None, None, None), TAIL),
    ("idml", "import_idml_async", ("", None), TAIL),
    ("po", "import_po_async", ("", None), {**PO_MODE, **TAIL}),
    ("docx", "import_docx_async", ("", None), {"options": None, **TAIL}),
    ("pptx", "import_pptx_async", ("", None), {"options": None, **TAIL}),
]


@pytest.mark.parametrize(
    ("module", "function", "target", "positional", "keywords"),
    [(stream, *row) for row in BLOCKING] + [(stream_async, *row) for row in ASYNCHRONOUS],
    ids=[f"stream.{row[0]}" for row in BLOCKING] + [f"async.{row[0]}" for row in ASYNCHRONOUS],
)
def test_defaults_reach_the_pipeline_in_order(
    record, module, function, target, positional, keywords
):
    recorder = record(pavix.importers, target)
    assert getattr(module, function)("in.file") == "result"
    [(args, kwargs)] = recorder.calls
    assert args == ("in.file", *positional)
    assert list(kwargs.items()) == list(keywords.items())


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (lambda: stream.po(b"a.po"), "str or os.PathLike object expected"),
        (lambda: stream.tmx("a.tmx", mode=0), "TmxParseMode object expected"),
        (lambda: stream.po("a.po", "", None, "gettext"), "takes from 1 to 3 positional"),
        (lambda: stream.docx("a.docx", progress=1), "bool object expected; got int"),
        (lambda: stream.tmx_parallel("a.tmx", options=3), "TmxParallelOptions or None"),
        (lambda: stream_async.docx("a.docx", progress=False), "unexpected keyword argument"),
        (lambda: stream_async.tmx_batches("a.tmx", None, None, None, 10), "takes from 1 to 4"),
        (lambda: stream_async.tmx_batches("a.tmx", batch_size="9"), "int object expected"),
        (lambda: stream_async.write_jsonl("a.po", "out", include_tags=1), "bool object"),
    ],
)
def test_wrong_arguments_are_refused_at_the_call(call, message):
    with pytest.raises(TypeError, match=message):
        call()


def test_given_values_pass_unchanged(record):
    recorder = record(pavix.importers, "stream_po")
    stream.po("a.po", mode="gettext")
    docx = record(pavix.importers, "stream_docx")
    stream.docx(b"PK\x03\x04", progress=True)
    assert recorder.calls[0][1]["mode"] == "gettext"
    assert docx.calls[0] == ((b"PK\x03\x04", "", None), {**OFFICE, "progress": True, **TAIL})


def test_the_module_exports_its_names():
    assert stream.async_ is stream_async
    assert stream.PavixJsonContext.SOURCE == "source"
    assert not hasattr(stream_async, "tmx_parallel")
    assert not hasattr(stream_async, "PavixJsonContext")
    assert inspect.iscoroutinefunction(stream_async.write_jsonl)
    assert not inspect.iscoroutinefunction(stream_async.po)


def test_importing_the_stream_module_loads_no_pipeline():
    code = (
        "import sys, pavix.stream, pavix.parse, pavix.quick_parse, pavix.convert; "
        "print(sorted(m for m in ('pavix.importers', 'pavix.data.dict_projection', "
        "'pavix.logic', 'pavix.exporters') if m in sys.modules))"
    )
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    assert done.stdout.strip() == "[]"


@pytest.fixture
def catalogue(tmp_path):
    path = tmp_path / "a.po"
    path.write_text(
        'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n'
        'msgid "Open"\nmsgstr "Öffnen"\n\nmsgid "Close"\nmsgstr "Schließen"\n',
        encoding="utf-8",
    )
    return path


@pytest.mark.parametrize(("output", "written"), [("out", "out/a.jsonl"), ("x.jsonl", "x.jsonl")])
def test_write_jsonl_writes_one_record_per_unit(fake_module, catalogue, output, written):
    detection_double(fake_module)
    result = stream.write_jsonl(str(catalogue), catalogue.parent / output)
    assert result == catalogue.parent / written
    records = [json.loads(line) for line in result.read_text(encoding="utf-8").splitlines()]
    assert [(r["source"], r["target"]) for r in records] == [
        ("Open", "Öffnen"),
        ("Close", "Schließen"),
    ]


def test_write_jsonl_inside_an_event_loop_fails_and_writes_nothing(fake_module, catalogue):
    detection_double(fake_module)

    async def inside():
        stream.write_jsonl(str(catalogue), catalogue.parent / "x.jsonl")

    with pytest.raises(RuntimeError):
        asyncio.run(inside())
    assert not (catalogue.parent / "x.jsonl").exists()


def test_the_awaitable_writes_nothing_until_awaited(fake_module, catalogue):
    detection_double(fake_module)
    operation = stream_async.write_jsonl(str(catalogue), catalogue.parent / "x.jsonl")
    assert not (catalogue.parent / "x.jsonl").exists()
    assert asyncio.run(operation) == catalogue.parent / "x.jsonl"


def test_streamed_units_are_those_of_the_whole_reading(corpus):
    source = str(corpus / "po" / "glib20.pl.po")
    document = stream.po(source)
    assert dict(document.items) == pavix.importers.import_po(source, progress=False).data
