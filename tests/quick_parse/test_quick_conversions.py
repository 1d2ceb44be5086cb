"""The quick conversions forward to the pipeline's conversions and the from-JSON exports;
their twins run them on worker threads or on the caller's loop."""

import asyncio
import csv
import inspect
import json
import threading

import openpyxl
import pytest
from _public_tables import TAIL, Recorder, detection_double
from lxml import etree

import pavix.exporters
import pavix.importers
import pavix.importers._conversions
from pavix import convert, quick_parse
from pavix._formats.tmx import writer as tmx_writer
from pavix._formats.xliff import writer as xliff_writer
from pavix._operations import PROJECTION_FIELDS
from pavix._reading.projection import ProjectionOptions
from pavix.logic import Pavix
from pavix.quick_parse import async_ as quick_async

LANGUAGES = {"source_language": None, "target_language": None}
LOCALES = {"source_locale": "", "target_locale": None, "progress": True}
RESOLVED = {"resolve_placeholders": True}
# By quick conversion: the function its check hands the arguments on to, and that call.
IMPORTER_ROWS = [
    pytest.param(
        name,
        pavix.importers._conversions,
        f"_convert_{name}_with",
        ((), {"source": "in", "target": "out", **LANGUAGES}),
        id=name,
    )
    for name in ("tmx_to_csv", "tmx_to_tmx", "tmx_to_xliff")
] + [
    pytest.param(
        name,
        pavix.importers._conversions,
        f"_convert_{name}_with",
        ((), {"source": "in", "target": "out", **LOCALES}),
        id=name,
    )
    for name in ("csv_to_xliff", "xlsx_to_xliff")
]


@pytest.mark.parametrize(("function", "module", "target", "call"), IMPORTER_ROWS)
def test_blocking_conversions_forward_to_the_pipeline(record, function, module, target, call):
    recorder = record(module, target)
    assert getattr(quick_parse, function)("in", "out") == "result"
    assert recorder.calls == [call]
    assert list(recorder.calls[0][1]) == list(call[1])


@pytest.mark.parametrize(("function", "module", "target", "call"), IMPORTER_ROWS)
def test_twins_run_the_conversion_on_a_worker_thread(monkeypatch, function, module, target, call):
    threads = []

    def conversion(*args, **kwargs):
        threads.append(threading.current_thread())
        return args, kwargs

    monkeypatch.setattr(module, target, conversion)
    operation = getattr(quick_async, function)("in", "out")
    assert threads == []
    assert asyncio.run(operation) == call
    assert threads[0] is not threading.main_thread()


@pytest.fixture
def writers(monkeypatch):
    """The from-JSON bodies of TMX and XLIFF; a run on a worker (handed a cancellation
    token) is noted "async"."""
    tmx, xliff = Recorder(), Recorder()

    def body(recorder):
        def run(*args, cancellation, **kwargs):
            note = () if cancellation is None else ("async",)
            recorder.calls.append((*note, args, kwargs))

        return run

    monkeypatch.setattr(tmx_writer, "_export_from_json", body(tmx))
    monkeypatch.setattr(xliff_writer, "_export_from_json", body(xliff))
    return tmx, xliff


def test_json_exports_hand_their_paths_on_unchanged(writers, tmp_path):
    tmx, xliff = writers
    quick_parse.tmx_from_json(tmp_path / "a.json", "b.tmx")
    quick_parse.xliff_from_json("a.json", tmp_path / "b.xlf")
    asyncio.run(quick_async.tmx_from_json("a.json", "c.tmx"))
    asyncio.run(quick_async.xliff_from_json("a.json", "c.xlf"))
    assert tmx.calls == [
        ((), {"source_json": tmp_path / "a.json", "target_tmx": "b.tmx", **RESOLVED}),
        ((), {"source_json": "a.json", "target_tmx": "c.tmx", **RESOLVED}),
    ]
    assert xliff.calls == [
        ((), {"source_json": "a.json", "target_xliff": tmp_path / "b.xlf", **RESOLVED}),
        ("async", (), {"source_json": "a.json", "target_xliff": "c.xlf", **RESOLVED}),
    ]


def test_a_cancelled_await_leaves_the_worker_conversion_running_to_its_end(monkeypatch, tmp_path):
    release = threading.Event()
    written = tmp_path / "b.tmx"

    def export(source_json, target_tmx, resolve_placeholders, cancellation):
        release.wait(timeout=30)
        written.write_text("done")

    monkeypatch.setattr(tmx_writer, "_export_from_json", export)

    async def cancel():
        task = asyncio.create_task(quick_async.tmx_from_json("a.json", written))
        await asyncio.sleep(0)
        task.cancel()
        with pytest.raises(asyncio.CancelledError):
            await task
        release.set()

    asyncio.run(cancel())
    assert written.read_text() == "done"


@pytest.mark.parametrize(
    ("call", "message"),
    [
        (
            lambda: quick_parse.tmx_to_csv(b"in", "out"),
            "str or os.PathLike object expected; got bytes",
        ),
        (lambda: quick_parse.tmx_to_tmx("in", "out", source_language=1), "str or None object"),
        (lambda: quick_parse.csv_to_xliff("in", "out", source_locale=None), "str object"),
        (lambda: quick_parse.xlsx_to_xliff("in", "out", progress=1), "bool object"),
        (lambda: quick_parse.tmx_to_csv("in", "out", "de"), "takes 2 positional arguments but 3"),
        (lambda: quick_parse.tmx_to_json("in", "out", tag_syntax=1), "TagSyntax object"),
        (lambda: quick_async.tmx_to_xliff("in", 3), "str or os.PathLike object expected; got int"),
        (lambda: quick_async.tmx_to_json("in", "out", unsupported_tags=0), "Policy object"),
        (
            lambda: quick_parse.tmx_from_json(b"in", "out"),
            r"^quick_parse\.tmx_from_json\(\): argument 'source_json':"
            r" str or os.PathLike object expected; got bytes",
        ),
        (
            lambda: quick_async.xliff_from_json(1, "out"),
            r"^quick_parse\.async_\.xliff_from_json\(\): argument 'source_json':"
            r" str or os.PathLike object expected; got int",
        ),
        (lambda: quick_async.csv_to_xliff("in", "out", target_locale=1), "str or None object"),
    ],
)
def test_wrong_types_are_refused_at_the_call(call, message):
    with pytest.raises(TypeError, match=message):
        call()


def test_the_modules_list_their_names():
    names = [
        "csv_to_xliff",
        "tmx_from_json",
        "tmx_to_csv",
        "tmx_to_json",
        "tmx_to_tmx",
        "tmx_to_xliff",
        "xliff_from_json",
        "xlsx_to_xliff",
    ]
    assert quick_parse.__all__ == ["async_", *names]
    assert quick_async.__all__ == names == convert.__all__
    assert all(getattr(convert, name) is getattr(quick_parse, name) for name in names)
    assert all(inspect.iscoroutinefunction(getattr(quick_async, name)) for name in names)
    assert quick_parse.async_ is quick_async


def test_tmx_to_json_writes_the_units_of_a_real_file(corpus, fake_module, tmp_path):
    detection_double(fake_module)
    source = corpus / "tmx" / "glib20.pl.tmx"
    written = quick_parse.tmx_to_json(source, tmp_path)
    assert written == tmp_path / "glib20.pl.jsonl"
    twin = asyncio.run(quick_async.tmx_to_json(source, tmp_path / "twin.jsonl", **TAIL))
    lines = written.read_text(encoding="utf-8").splitlines()
    assert lines == twin.read_text(encoding="utf-8").splitlines()
    assert len(lines) == len(pavix.importers.import_tmx(str(source), progress=False).data)
    assert set(json.loads(lines[0])) == {"id", "source", "target"}


@pytest.mark.parametrize("declined", [False, True], ids=["native", "declined"])
@pytest.mark.parametrize(
    ("name", "suffix"), [("tmx_to_csv", ".csv"), ("tmx_to_tmx", ".tmx"), ("tmx_to_xliff", ".xlf")]
)
def test_a_quick_tmx_conversion_writes_what_the_pipeline_writes(
    monkeypatch, corpus, tmp_path, name, suffix, declined
):
    from pavix._reading import native_gateway

    if declined:
        # Both roads fall back to streaming the units into the writer.
        for entry in ("convert_native_path", "convert_checked_by_caller"):
            monkeypatch.setattr(native_gateway, entry, lambda *args, **kwargs: None)
    source = corpus / "tmx" / "glib20.pl.tmx"
    quick, twin, pipeline = (tmp_path / f"{stem}{suffix}" for stem in ("quick", "twin", "pipe"))
    stats = getattr(quick_parse, name)(source, quick, target_language="pl")
    asyncio.run(getattr(quick_async, name)(source, twin, target_language="pl"))
    expected = getattr(pavix.importers, f"convert_{name}")(
        str(source), str(pipeline), target_language="pl"
    )
    assert quick.read_bytes() == twin.read_bytes() == pipeline.read_bytes()
    assert stats.units_read == stats.units_written == expected.units_written > 0
    if suffix == ".csv":
        with quick.open(newline="", encoding="utf-8") as sheet:
            assert len(list(csv.reader(sheet))) == 1 + stats.units_written


@pytest.mark.parametrize("name", ["tmx_to_csv", "tmx_to_tmx", "tmx_to_xliff"])
def test_a_quick_conversion_refuses_to_write_over_its_source(corpus, tmp_path, name):
    original = (corpus / "tmx" / "glib20.pl.tmx").read_bytes()
    source = tmp_path / "memory.tmx"
    source.write_bytes(original)
    message = f"^convert_{name}: target_path .* is the same file as source_path"
    with pytest.raises(ValueError, match=message):
        getattr(quick_parse, name)(source, source)
    assert source.read_bytes() == original


def test_the_conversions_project_as_a_call_that_names_no_option():
    from pavix._reading.projection import DEFAULT_PROJECTION

    keywords = inspect.signature(pavix.importers.stream_tmx).parameters
    assert DEFAULT_PROJECTION == ProjectionOptions(
        **{field: keywords[field].default for field in PROJECTION_FIELDS}
    )


SHEET_ROWS = [("en", "de", "fr"), ("Open", "Öffnen", "Ouvrir"), ("Close", "Schließen", "Fermer")]
XLIFF_NS = {"x": "urn:oasis:names:tc:xliff:document:1.2"}


def _sheet(folder, suffix):
    path = folder / f"messages{suffix}"
    if suffix == ".csv":
        with path.open("w", newline="", encoding="utf-8") as sheet:
            csv.writer(sheet).writerows(SHEET_ROWS)
    else:
        book = openpyxl.Workbook()
        for row in SHEET_ROWS:
            book.active.append(row)
        book.save(path)
    return path


@pytest.mark.parametrize(
    ("target_locale", "files"), [(None, {"de": 1, "fr": 2}), ("de", {"de": 1})]
)
@pytest.mark.parametrize(("name", "suffix"), [("csv_to_xliff", ".csv"), ("xlsx_to_xliff", ".xlsx")])
def test_a_quick_sheet_conversion_writes_what_the_pipeline_writes(
    tmp_path, name, suffix, target_locale, files
):
    source = _sheet(tmp_path, suffix)
    quick, twin, pipeline = (tmp_path / f"{stem}.xlf" for stem in ("quick", "twin", "pipe"))
    options = {"source_locale": "en", "target_locale": target_locale, "progress": False}
    assert getattr(quick_parse, name)(source, quick, **options) is None
    asyncio.run(getattr(quick_async, name)(str(source), twin, **options))
    getattr(pavix.importers, f"convert_{name}")(str(source), str(pipeline), **options)
    assert quick.read_bytes() == twin.read_bytes() == pipeline.read_bytes()
    root = etree.parse(str(quick)).getroot()
    written = {
        element.get("target-language"): [
            (
                unit.findtext("x:source", namespaces=XLIFF_NS),
                unit.findtext("x:target", namespaces=XLIFF_NS),
            )
            for unit in element.iterfind(".//x:trans-unit", XLIFF_NS)
        ]
        for element in root.iterfind("x:file", XLIFF_NS)
    }
    assert written == {
        locale: [(row[0], row[column]) for row in SHEET_ROWS[1:]]
        for locale, column in files.items()
    }


@pytest.mark.parametrize(
    ("name", "exporter", "units"),
    [
        ("tmx_from_json", "export_tmx_from_json", "//tu"),
        ("xliff_from_json", "export_xliff_from_json", "//x:trans-unit"),
    ],
)
def test_a_quick_dump_export_writes_what_the_exporter_writes(
    corpus, tmp_path, name, exporter, units
):
    document = pavix.importers.import_po(str(corpus / "po" / "glib20.cs.po"), progress=False)
    dump = tmp_path / "dump.json"
    Pavix(document).output(dump)
    quick, twin, exported = (tmp_path / f"{stem}.out" for stem in ("quick", "twin", "exported"))
    getattr(quick_parse, name)(dump, quick)
    asyncio.run(getattr(quick_async, name)(str(dump), twin))
    getattr(pavix.exporters, exporter)(dump, exported)
    # An XLIFF file names the path it was written to.
    written = [path.read_bytes().replace(str(path).encode(), b"out") for path in (quick, twin)]
    assert written[0] == written[1] == exported.read_bytes().replace(str(exported).encode(), b"out")
    assert len(etree.parse(str(quick)).xpath(units, namespaces=XLIFF_NS)) == len(document.data) > 0
