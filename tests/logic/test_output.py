"""``Pavix.output`` picks the writer from the lower-cased suffix; ``parse`` and
``parse_bytes`` build facades from files and byte buffers."""

import importlib
import json
import os
import tempfile
from pathlib import Path

import pytest
from _public_tables import Recorder, detection_double
from unnamed_files import unnamed_file_sizes

from pavix import _operations, parse
from pavix._formats._shared.office import backend
from pavix._formats._shared.tabular import TabularExportOptions
from pavix._formats.po import importing as po_importing
from pavix.importers import _dispatch as dispatch
from pavix.logic import Pavix


@pytest.fixture
def writers(monkeypatch):
    """The writing body of each writer the facade writes with (its rows'), recording its
    calls by writer name: the body itself is what ``output`` calls, its arguments checked by
    the facade's own row."""
    recorders = {}
    for name in set(_operations.OUTPUT_SUFFIXES.values()):
        recorder = recorders[name] = Recorder(result=f"{name} result")
        if name in ("docx", "pptx"):
            continue
        module = importlib.import_module(f"pavix._formats.{name}.writer")
        monkeypatch.setattr(module, "_export", recorder)

    def reinsert(**arguments):
        return recorders[arguments["file_format"]](**arguments)

    monkeypatch.setattr(backend._BACKEND, "reinsert_unchecked", reinsert)
    return recorders


def _written(recorder):
    """(document, path, other arguments) of the one call of a writing body."""
    [(args, kwargs)] = recorder.calls
    assert args == ()
    document = kwargs.pop("document")
    if "file_format" in kwargs:  # the Office reinsertion
        del kwargs["file_format"]
        return document, kwargs.pop("output"), kwargs
    assert kwargs.pop("cancellation") is None
    return document, kwargs.pop("filepath"), kwargs


@pytest.mark.parametrize(
    ("name", "writer", "extra"),
    [
        ("a.pavix", "pavix", {}),
        ("a.TMX", "tmx", {}),
        ("a.xlf", "xliff", {"group_by_resource": False}),
        ("a.xliff", "xliff", {"group_by_resource": False}),
        ("a.csv", "csv", {"options": TabularExportOptions()}),
        ("a.xlsx", "xlsx", {"options": TabularExportOptions()}),
        ("a.html", "html", {"source_html": None}),
        ("a.htm", "html", {"source_html": None}),
        ("a.po", "po", {}),
        ("a.pot", "po", {}),
        ("a.docx", "docx", {"source_document": None, "target_locale": None, "options": None}),
        ("a.pptx", "pptx", {"source_document": None, "target_locale": None, "options": None}),
    ],
)
def test_each_suffix_has_its_writer(document, writers, tmp_path, name, writer, extra):
    assert Pavix(document).output(tmp_path / "new" / name, resolve_placeholders=False) is None
    assert _written(writers[writer]) == (
        document,
        tmp_path / "new" / name,
        {**extra, "resolve_placeholders": False},
    )
    assert sum(len(recorder.calls) for recorder in writers.values()) == 1


@pytest.mark.parametrize("name", ["a.json", "a.JSON"])
def test_json_gets_the_document_dump(document, writers, tmp_path, name):
    Pavix(document).output(tmp_path / name)
    assert json.loads((tmp_path / name).read_text(encoding="utf-8"))["source_locale"] == "en"
    assert all(not recorder.calls for recorder in writers.values())


SUPPORTED = (
    ".csv, .docx, .htm, .html, .idml, .json, .pavix, .po, .pot, .pptx, .tmx, .xlf, .xliff, .xlsx"
)


@pytest.mark.parametrize(
    ("name", "shown"),
    [
        ("a.mo", "'.mo'"),
        ("a.YAML", "'.yaml'"),
        ("a.xlif", "'.xlif'"),
        ("a.tar.gz", "'.gz'"),
        ("noext", "no suffix"),
        ("a.", "no suffix"),
    ],
)
def test_a_suffix_no_writer_owns_is_refused(document, writers, tmp_path, name, shown):
    target = tmp_path / "new" / name
    with pytest.raises(ValueError) as raised:
        Pavix(document).output(target)
    assert str(raised.value) == (
        f"no writer for {shown} in {str(target)!r}: supported suffixes are {SUPPORTED}"
    )
    assert all(not recorder.calls for recorder in writers.values())
    assert list(tmp_path.iterdir()) == []


def test_json_of_a_json_i18n_document_writes_json_i18n(document, writers, tmp_path):
    document.extensions["input_format"] = "json_i18n"
    Pavix(document).output(tmp_path / "a.json")
    assert _written(writers["json_i18n"]) == (
        document,
        tmp_path / "a.json",
        {"nested": True, "resolve_placeholders": True},
    )


@pytest.mark.parametrize(
    ("extensions", "suffix", "keyword", "expected"),
    [
        (
            {"source_file": "page.html", "source_html": "other.html"},
            "html",
            "source_html",
            "page.html",
        ),
        ({"source_file": "", "source_html": "other.html"}, "html", "source_html", "other.html"),
        ({"source_idml": "book.idml"}, "idml", "source_idml", "book.idml"),
        ({"source_file": "deck.pptx"}, "pptx", "source_document", "deck.pptx"),
        ({"source_docx": "letter.docx"}, "docx", "source_document", "letter.docx"),
    ],
)
def test_source_files_come_from_the_document_extensions(
    document, writers, tmp_path, extensions, suffix, keyword, expected
):
    document.extensions.update(extensions)
    Pavix(document).output(tmp_path / f"out.{suffix}")
    assert _written(writers[suffix])[2][keyword] == expected


def test_idml_without_a_source_fails_before_any_writer(document, writers, tmp_path):
    document.extensions["source_file"] = ""
    with pytest.raises(ValueError, match="Original IDML file path not found in document"):
        Pavix(document).output(tmp_path / "missing" / "out.idml")
    assert writers["idml"].calls == []
    assert (tmp_path / "missing").is_dir()


def test_an_extension_that_is_no_text_is_refused(document, writers, tmp_path):
    document.extensions["source_html"] = 3
    with pytest.raises(TypeError):
        Pavix(document).output(tmp_path / "out.html")


def test_resolve_placeholders_must_be_a_boolean(document, tmp_path):
    with pytest.raises(TypeError):
        Pavix(document).output(tmp_path / "a.json", resolve_placeholders=1)


def test_parse_reads_as_the_public_parse_function_through_the_function_below_it(
    monkeypatch, document, tmp_path
):
    received = []

    def read(*, filepath, projection):
        received.append((filepath, projection))
        return document

    monkeypatch.setattr(dispatch, "_import_file_with", read)

    class Custom(Pavix):
        pass

    facade = Custom.parse(tmp_path / "a.po", include_tags=True)
    assert type(facade) is Custom and facade.document is document
    [(path, projection)] = received
    assert path == str(tmp_path / "a.po") and projection.include_tags is True
    with pytest.raises(TypeError):
        Pavix.parse("a.po", include_tags=1)
    with pytest.raises(TypeError, match=r"^Pavix\.parse\(\): argument 'filepath': "):
        Pavix.parse(b"a.po")
    assert len(received) == 1


@pytest.fixture
def own_temporary_folder(tmp_path, monkeypatch):
    folder = tmp_path / "tmp"
    folder.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(folder))
    return folder


@pytest.mark.parametrize("reader", ["po", "xliff", "json_i18n"])
def test_parse_bytes_reads_the_detected_format_from_an_unnamed_payload(
    monkeypatch, fake_module, document, own_temporary_folder, reader
):
    buffers = detection_double(fake_module, detected_bytes=reader)
    seen = []
    before = set(unnamed_file_sizes())

    def read(filepath, projection, **options):
        unnamed = set(unnamed_file_sizes()) - before
        listed = os.listdir(own_temporary_folder)
        seen.append((Path(filepath).read_bytes(), projection, listed, unnamed))
        return document

    importing = importlib.import_module(f"pavix._formats.{reader}.importing")
    monkeypatch.setattr(importing, f"_import_{reader}_with", read)
    facade = Pavix.parse_bytes(b"payload bytes", runtime_placeholders=False)
    # The buffer is detected once and its payload read by the detected format's unchecked
    # reader, from a file without a name: a killed process leaves nothing in the temporary
    # folder.
    assert facade.document is document and buffers == [b"payload bytes"]
    [(content, projection, listed, unnamed)] = seen
    assert content == b"payload bytes" and projection.runtime_placeholders is False
    assert listed == [] and len(unnamed) == 1
    assert set(unnamed_file_sizes()) - before == set()  # closed when the call ends


def test_parse_bytes_keeps_no_reference_to_its_payload(fake_module, own_temporary_folder):
    # The HTML reader names its source in the document; the path of the payload would open
    # whatever file takes its descriptor next, so the document drops it.
    detection_double(fake_module, detected_bytes="html")
    page = b"<html><body><p>Hello</p></body></html>"
    document = Pavix.parse_bytes(page).document
    assert [unit.source for unit in document.data.values()] == ["Hello"]
    assert "source_file" not in document.extensions
    assert "source_html" not in document.extensions
    assert document.extensions["input_format"] == "html"


def test_parse_bytes_of_a_real_catalogue_equals_parse(corpus, fake_module):
    detection_double(fake_module, detected_bytes="po")
    source = corpus / "po" / "glib20.cs.po"
    assert Pavix.parse_bytes(source.read_bytes()).document == Pavix.parse(source).document


@pytest.mark.parametrize(
    ("path", "detected", "reader"),
    [
        ("po/glib20.ar.po", "po", "import_po"),
        ("tmx/glib20.pl.tmx", "tmx", "import_tmx"),
        ("xliff/glib20.pl.xlf", "xliff", "import_xliff"),
    ],
)
def test_parse_and_parse_bytes_read_real_files(corpus, fake_module, path, detected, reader):
    import pavix.importers

    asked = detection_double(fake_module, detected_bytes=detected)
    source = corpus / path
    expected = getattr(pavix.importers, reader)(str(source))
    assert Pavix.parse(source).document == expected
    assert asked == [str(source)]
    assert Pavix.parse_bytes(source.read_bytes()).document == expected
    assert asked[1:] == [source.read_bytes()]


def test_parse_bytes_removes_the_payload_when_reading_fails(
    monkeypatch, fake_module, own_temporary_folder
):
    detection_double(fake_module, detected_bytes="po")
    before = set(unnamed_file_sizes())
    opened = []

    def fail(filepath, **options):
        opened.append(set(unnamed_file_sizes()) - before)
        raise ValueError("broken")

    monkeypatch.setattr(po_importing, "_import_po_with", fail)
    with pytest.raises(ValueError, match="broken"):
        Pavix.parse_bytes(b"msgid")
    assert len(opened[0]) == 1
    assert set(unnamed_file_sizes()) - before == set()
    assert os.listdir(own_temporary_folder) == []


def test_parse_bytes_refuses_other_values(fake_module):
    buffers = detection_double(fake_module, detected_bytes="po")
    with pytest.raises(TypeError):
        Pavix.parse_bytes("text")
    assert buffers == []


def test_to_json_and_to_jsonl_write_the_same_file(fake_module, tmp_path, corpus):
    detection_double(fake_module)
    source = str(corpus / "po" / "glib20.zh_CN.po")
    first = Pavix.to_jsonl(source, tmp_path / "a.jsonl")
    content = first.read_bytes()
    assert Pavix.to_json(source, tmp_path / "a.jsonl") == first
    assert first.read_bytes() == content
    assert len(content.splitlines()) == len(parse.po(source, progress=False).data)
